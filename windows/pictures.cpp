#include "pictures.h"

#include "resources.h"

QPixmap Morvax()
{
    static framework::CachedPicture picture(QStringLiteral("Morvax.png"));
    return picture.get();
}

QPixmap bic()
{
    static framework::CachedPicture picture(QStringLiteral("bic.png"));
    return picture.get();
}
