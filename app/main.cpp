#include "controlwnd.h"
#include "display.h"
#include "implicitinstance.h"
#include "resources.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (!checkDisplayAvailable())
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnex"));
    const QString dir = QCoreApplication::applicationDirPath();
    framework::setResourceFolders(
        {dir + QStringLiteral("/resources"), dir + QStringLiteral("/../share/tarnex")});
    framework::implicitInstance<ControlWnd>();
    return QApplication::exec();
}
