#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QTest>

// The one table of valid and damaged sessions (fixtures/sessions/sessions.tsv)
// that every surface reading a session is held against.
struct SessionCase
{
    QString file; // the path from fixtures/sessions/
    int models;   // read whole, or 0
    QString problem; // the words of its problem; empty when it is read whole
};

inline QList<SessionCase> sessionTable(const QString& fixtures)
{
    QList<SessionCase> cases;
    QFile table(fixtures + QStringLiteral("/sessions/sessions.tsv"));
    if (!table.open(QIODevice::ReadOnly))
        qFatal("the table of sessions is missing");
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (line.startsWith('#') || cells.size() != 3)
            continue;
        cases.append({QString::fromUtf8(cells[0]), cells[1].toInt(), QString::fromUtf8(cells[2])});
    }
    return cases;
}

// The table as a test's data: the columns file, models and problem, a row each.
inline void sessionTableData(const QString& fixtures)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("models");
    QTest::addColumn<QString>("problem");
    for (const SessionCase& session : sessionTable(fixtures))
        QTest::newRow(qPrintable(session.file)) << session.file << session.models << session.problem;
}
