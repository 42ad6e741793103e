/*
 * Reads a tab-separated table of shared texts from the program's resources once and keeps it keyed
 * by identifier; each row holds a built-in text and one text per language. language_Set_Public
 * first hands the language code to qtTexts_Apply, then copies that language's column into each
 * shared-text variable that publciParameter lists. The Language_Set functions read the same cached
 * table, so every caller sees one parse of the file.
 */
#include "appearance/Language_Set.h"

#include "appearance/language_Set_Table.h"
#include "appearance/qtTexts.h"
#include "core/publciParameter.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcLanguage, "dq.appearance.language")

namespace {

constexpr int languageCount = 4;

struct TextRow {
    QString builtIn;
    QString text[languageCount];
};

// The table is read once; it is compiled into the program.
const QHash<QString, TextRow> &table()
{
    // The lambda runs once, on the first call. If the resource cannot be opened the table stays
    // empty for the rest of the run, so every lookup misses and the language pass leaves the
    // shared texts as they were.
    static const QHash<QString, TextRow> rows = [] {
        QHash<QString, TextRow> t;
        QFile f(QStringLiteral(":/texts/public_texts.tsv"));
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcLanguage) << "shared text table missing";
            return t;
        }
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        bool header = true;
        for (const QString &line : lines) {
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Only the first line that is neither empty nor a '#' comment is taken as the header.
            if (header) { // identifier, built-in, then one column per language
                header = false;
                continue;
            }
            const QStringList cells = line.split(u'\t');
            // A row needs exactly 6 cells (identifier, built-in and 4 languages); a row with 5
            // cells is logged and dropped, so its identifier is never found.
            if (cells.size() != 2 + languageCount) {
                qCWarning(lcLanguage) << "bad row in the shared text table:" << cells.value(0);
                continue;
            }
            TextRow row;
            row.builtIn = textTable::unescape(cells[1]);
            for (int i = 0; i < languageCount; ++i)
                row.text[i] = textTable::unescape(cells[2 + i]);
            // A repeated identifier replaces the earlier row, so the last one in the file wins.
            t.insert(cells[0], row);
        }
        return t;
    }();
    return rows;
}

} // namespace

void language_Set_Public()
{
    const int code = now_Language;
    // An out-of-range code returns before qtTexts_Apply as well, so the toolkit's own texts are
    // left alone too.
    if (code < 0 || code >= languageCount)
        return;
    qtTexts_Apply(code);
    int n = 0;
    const publciParameter::SharedText *texts = publciParameter::sharedTexts(&n);
    for (int i = 0; i < n; ++i) {
        const auto it = table().constFind(QLatin1String(texts[i].id));
        // A text the table lacks keeps its value rather than going blank.
        if (it != table().constEnd() && !it->text[code].isEmpty())
            *texts[i].variable = it->text[code];
    }
}

namespace Language_Set {

QString sharedText(const QString &id, int code)
{
    if (code < 0 || code >= languageCount)
        return {};
    const auto it = table().constFind(id);
    return it == table().constEnd() ? QString() : it->text[code];
}

QString builtInText(const QString &id)
{
    const auto it = table().constFind(id);
    return it == table().constEnd() ? QString() : it->builtIn;
}

int sharedTextRows()
{
    return int(table().size());
}

} // namespace Language_Set
