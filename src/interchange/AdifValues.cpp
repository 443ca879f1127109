#include "AdifValues.h"

namespace AdifValues {

QString dateToAdif(const QString &cell)
{
    QString digits = cell;
    digits.remove(u'/');
    return digits.mid(4, 4) + digits.mid(2, 2) + digits.left(2);
}

QString timeToAdif(const QString &cell)
{
    QString digits = cell;
    digits.remove(u':');
    return digits;
}

QString qslToAdif(const QString &cell)
{
    return cell == u"NO" ? QStringLiteral("N") : QStringLiteral("Y");
}

QString dateFromAdif(const QString &value)
{
    if (value.isEmpty())
        return value;
    return value.mid(6, 2) + u'/' + value.mid(4, 2) + u'/' + value.left(4);
}

QString timeFromAdif(const QString &value)
{
    if (value.isEmpty())
        return value;
    return value.left(2) + u':' + value.mid(2, 2);
}

QString qslFromAdif(const QString &value)
{
    return value == u"N" ? QStringLiteral("NO") : QStringLiteral("SI");
}

} // namespace AdifValues
