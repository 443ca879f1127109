#include "WidgetDialogs.h"
