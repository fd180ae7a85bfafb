#pragma once

#include <QApplication>

namespace framework {

class MenuBar;

struct VersionData
{
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BugVersion = 0;
    int NonReleaseVersion = 0;
    int StageCode = 0; // 0 development, 1 alpha, 2 beta, 3 final
    QString ShortVersion;
    QString PackageInfo;
    QString LongVersion;
};

// The application object: one per process, with its version data and the menu
// bar that windows attach and that stands in when no window has one of its own.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    void setVersionData(int major, int minor, int bug, int nonRelease, int stage,
                        const QString& shortVersion, const QString& packageInfo,
                        const QString& longVersion);
    const VersionData& versionData() const { return version_; }

    void setMenuBar(MenuBar* bar);
    MenuBar* menuBar() const { return menuBar_; }

private:
    VersionData version_;
    MenuBar* menuBar_ = nullptr;
    QWidget* standaloneMenuBar_ = nullptr;
};

} // namespace framework
