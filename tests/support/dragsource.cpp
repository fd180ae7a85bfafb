// Another program to drag text from, as a text field of any program does it: a
// press and a move start a drag of its text offering Move and Copy, and on Move
// the field deletes what it gave away. It prints "ready" once shown and "action
// N" with the action the drop target reported, so a test can see what it was told.
// Given a file: URL, it drags that file as a file manager does.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>

class Source : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (text().isEmpty() || (event->position().toPoint() - pressedAt_).manhattanLength() <
                                    QApplication::startDragDistance())
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        if (text().startsWith(QLatin1String("file:")))
            data->setUrls({QUrl(text())});
        else
            data->setText(text());
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        std::printf("action %d\n", int(action));
        std::fflush(stdout);
        if (action == Qt::MoveAction)
            setText(QString());
    }

private:
    QPoint pressedAt_;
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: dragsource TEXT X Y\n");
        return 2;
    }
    Source field(args[1]);
    field.setGeometry(args[2].toInt(), args[3].toInt(), 200, 30);
    field.show();
    QTimer::singleShot(200, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
