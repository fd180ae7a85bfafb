#include "pictures.h"

#include "resources.h"

QPixmap Morvax(int density)
{
    static framework::CachedPicture picture(QStringLiteral("Morvax.png"));
    return picture.get(density);
}

QPixmap bic(int density)
{
    static framework::CachedPicture picture(QStringLiteral("bic.png"));
    return picture.get(density);
}
