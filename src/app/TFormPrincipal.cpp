#include "TFormPrincipal.h"
