#include "sessionfile.h"

#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace {

constexpr auto formatName = "Tarnex session";
constexpr int formatVersion = 1;
// Far beyond any real session (a thousand models take some 200 kB); the writer
// honours it too, so that every session Tarnex writes reads back.
constexpr qint64 largestSession = 256LL * 1024 * 1024;

struct Field
{
    const char* key;
    std::string Candidate::*member;
};

const std::array<Field, 14> fields{{
    {"label", &Candidate::label},
    {"N", &Candidate::n},
    {"K", &Candidate::k},
    {"BIC", &Candidate::bic},
    {"entropy", &Candidate::entropy},
    {"LL", &Candidate::ll},
    {"parameters", &Candidate::parameters},
    {"SABIC", &Candidate::sabic},
    {"AIC", &Candidate::aic},
    {"smallest_class", &Candidate::smallestClass},
    {"LMR_p", &Candidate::lmrP},
    {"BLRT_p", &Candidate::blrtP},
    {"notes", &Candidate::notes},
    {"source", &Candidate::source},
}};

SessionContents unreadable(const QString& path, const QString& problem)
{
    return {{}, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem)};
}

// How a model classifies, as stored: what was read from its posteriors; the
// figures that follow from these are worked out again when it is read.
QJsonObject classificationObject(const Candidate& candidate)
{
    const ClassQuality& q = *candidate.classification;
    const auto numbers = [](const auto& values) {
        QJsonArray array;
        for (const auto& value : values) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>)
                array.append(value);
            else
                array.append(value ? QJsonValue(*value) : QJsonValue());
        }
        return array;
    };
    return {{QStringLiteral("source"), QString::fromStdString(candidate.classificationSource)},
            {QStringLiteral("cases"), q.cases},
            {QStringLiteral("classes"), double(q.classes)},
            {QStringLiteral("entropy_nats"), q.entropyNats},
            {QStringLiteral("entropy_low"), q.entropyLow},
            {QStringLiteral("entropy_high"), q.entropyHigh},
            {QStringLiteral("classification_error"), q.classificationError},
            {QStringLiteral("decimals"), q.decimals},
            {QStringLiteral("full_precision"), q.fullPrecision},
            {QStringLiteral("from_output_tables"), q.fromOutputTables},
            {QStringLiteral("proportions"), numbers(q.proportions)},
            {QStringLiteral("modal_counts"), numbers(q.modalCounts)},
            {QStringLiteral("avepp"), numbers(q.avePP)}};
}

// The stored classification, if it is whole (storedClassQuality), and its source.
std::optional<ClassQuality> classificationOf(const QJsonObject& stored, std::string& source)
{
    if (!stored.value(QLatin1String("source")).isString())
        return std::nullopt;
    source = stored.value(QLatin1String("source")).toString().toStdString();
    StoredValues values;
    values.number = [&](const char* key) -> std::optional<double> {
        const QJsonValue value = stored.value(QLatin1String(key));
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    };
    values.list = [&](const char* key) -> std::optional<std::vector<std::optional<double>>> {
        const QJsonValue value = stored.value(QLatin1String(key));
        if (!value.isArray())
            return std::nullopt;
        std::vector<std::optional<double>> list;
        for (const QJsonValue& entry : value.toArray())
            list.push_back(entry.isNull()     ? std::nullopt
                           : entry.isDouble() ? std::optional<double>(entry.toDouble())
                                              : std::optional<double>(std::nan("")));
        return list;
    };
    values.flag = [&](const char* key) { return stored.value(QLatin1String(key)).toBool(); };
    return storedClassQuality(values);
}

} // namespace

SessionContents readSession(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(path, QStringLiteral("cannot be read (%1).").arg(file.errorString()));
    if (file.size() > largestSession)
        return unreadable(path, QStringLiteral("is too large to be a Tarnex session (%1 MB).")
                                 .arg(double(file.size()) / (1024 * 1024), 0, 'f', 1));
    return readSessionData(file.readAll(), path);
}

SessionContents readSessionData(const QByteArray& data, const QString& path)
{
    if (data.size() > largestSession)
        return unreadable(path, QStringLiteral("is too large to be a Tarnex session (%1 MB).")
                                 .arg(double(data.size()) / (1024 * 1024), 0, 'f', 1));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return unreadable(path,
                       QStringLiteral("is not a Tarnex session, or is damaged (%1 at byte %2).")
                           .arg(error.errorString())
                           .arg(error.offset));
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(formatName))
        return unreadable(path, QStringLiteral("is not a Tarnex session."));
    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isDouble() || version.toDouble() < 1)
        return unreadable(path, QStringLiteral("has no valid format version."));
    if (version.toDouble() > formatVersion)
        return unreadable(path, QStringLiteral("was written by a newer Tarnex (format version %1); "
                                            "this one reads version %2.")
                                 .arg(version.toDouble())
                                 .arg(formatVersion));
    const QJsonValue models = root.value(QLatin1String("models"));
    if (!models.isArray())
        return unreadable(path, QStringLiteral("holds no list of models."));

    if (models.toArray().size() > qsizetype(mostModels))
        return unreadable(path, QStringLiteral("holds %1 models; Tarnex keeps at most %2.")
                                 .arg(models.toArray().size())
                                 .arg(mostModels));
    SessionContents contents;
    int number = 0;
    for (const QJsonValue& entry : models.toArray()) {
        ++number;
        if (!entry.isObject())
            return unreadable(path, QStringLiteral("model %1 is damaged.").arg(number));
        const QJsonObject model = entry.toObject();
        Candidate candidate;
        for (const Field& field : fields) {
            const QJsonValue value = model.value(QLatin1String(field.key));
            if (value.isUndefined())
                continue;
            // Numbers are kept as typed: a session holds them as text.
            if (!value.isString())
                return unreadable(path, QStringLiteral("model %1: %2 is not a text.")
                                         .arg(number)
                                         .arg(QLatin1String(field.key)));
            candidate.*field.member = value.toString().toStdString();
        }
        const QJsonValue conversions = model.value(QLatin1String("conversions"));
        if (!conversions.isUndefined()) {
            const auto damaged = [&] {
                return unreadable(
                    path,
                    QStringLiteral("model %1: conversions is not a list of texts.").arg(number));
            };
            if (!conversions.isArray())
                return damaged();
            for (const QJsonValue& conversion : conversions.toArray()) {
                if (!conversion.isString())
                    return damaged();
                candidate.conversions.push_back(conversion.toString().toStdString());
            }
        }
        const QJsonValue classification = model.value(QLatin1String("classification"));
        if (!classification.isUndefined()) {
            candidate.classification =
                classificationOf(classification.toObject(), candidate.classificationSource);
            if (!classification.isObject() || !candidate.classification)
                return unreadable(path,
                                  QStringLiteral("model %1: classification is damaged.").arg(number));
        }
        contents.candidates.push_back(std::move(candidate));
    }
    return contents;
}

QByteArray sessionData(const std::vector<Candidate>& candidates)
{
    QJsonArray models;
    for (const Candidate& candidate : candidates) {
        QJsonObject model;
        // Empty cells are left out: a thousand empty models take no more than they hold.
        for (const Field& field : fields) {
            if (!(candidate.*field.member).empty())
                model.insert(QLatin1String(field.key),
                             QString::fromStdString(candidate.*field.member));
        }
        if (candidate.classification)
            model.insert(QLatin1String("classification"), classificationObject(candidate));
        if (!candidate.conversions.empty()) {
            QJsonArray conversions;
            for (const std::string& conversion : candidate.conversions)
                conversions.append(QString::fromStdString(conversion));
            model.insert(QLatin1String("conversions"), conversions);
        }
        models.append(model);
    }
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(formatName)},
                           {QStringLiteral("version"), formatVersion},
                           {QStringLiteral("models"), models}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString writeSession(const QString& path, const std::vector<Candidate>& candidates)
{
    return writeSessionData(path, sessionData(candidates));
}

QString writeSessionData(const QString& path, const QByteArray& data)
{
    if (data.size() > largestSession)
        return QStringLiteral("the models take %1 MB, more than a session can hold (%2 MB), so "
                              "nothing was written")
            .arg(double(data.size()) / (1024 * 1024), 0, 'f', 1)
            .arg(largestSession / (1024 * 1024));
    return saveFileAtomically(path, data);
}

QString autosavePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/session.json");
}
