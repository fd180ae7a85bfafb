/*
 * Keeps each picture in a function-local static, constructed at the first request and only once
 * even if threads race. The pixmap, denser and fitted versions of a picture come from that same
 * object.
 */
#include "pictures.h"

#include "resources.h"

namespace {

framework::CachedPicture& morvaxPicture()
{
    static framework::CachedPicture picture(QStringLiteral("Morvax.png"));
    return picture;
}

framework::CachedPicture& bicPicture()
{
    static framework::CachedPicture picture(QStringLiteral("bic.png"));
    return picture;
}

} // namespace

QPixmap Morvax()
{
    return morvaxPicture().get();
}

QPixmap bic()
{
    return bicPicture().get();
}

QImage denserMorvax(int density)
{
    return morvaxPicture().denser(density);
}

QImage denserBic(int density)
{
    return bicPicture().denser(density);
}

QImage fittedBic(QSize pixels)
{
    return bicPicture().fitted(pixels);
}
