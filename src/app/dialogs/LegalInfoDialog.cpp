/*
 * Loads the license agreement for the interface language from the embedded resources, turns one
 * numbered section into HTML and shows it in a label. The constructor does this once, so a dialog
 * keeps the language it was created in. The conversion works on the lines alone and needs neither
 * file nor widget.
 */
#include "app/dialogs/LegalInfoDialog.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/RegexUtil.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The section about outside websites.
constexpr int thirdPartyWebsitesSection = 6;

const QRegularExpression &sectionTitlePattern()
{
    // Compiled on the first call and shared afterwards. Leading spaces are accepted: "  6. Title"
    // captures "6", while "6 Title" has no dot and does not match.
    static const QRegularExpression pattern = RegexUtil::createRegex(
        QStringLiteral("^\\s*(\\d+)\\."), Qt::CaseSensitive, RegexUtil::RegularExpression, false);
    return pattern;
}

} // namespace

LegalInfoDialog::LegalInfoDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _label(new QLabel())
{
    setWindowIcon(IconProvider::icon("info"));
    setWindowTitle(UiString(0xd43d8a58_msg).toString(true));
    okButton()->setText(UiString(0x615f01ff_msg).toString(true));
    cancelButton()->hide();
    setHasFixedSize(true);

    const QString code = LocaleUtil::languageToCode(QuaveroApp::guiLocale().language(), LocaleUtil::Iso639_1);
    QString html;
    try {
        const QString text = FileSystem::readTextFile_E(
            QStringLiteral(":/licenses/eula/eula-%1.txt").arg(code), TextCodec::utf8);
        html = sectionHtml(text.split(QLatin1Char('\n')));
    } catch (const Exception &) {
        // Without an agreement in this language the dialog stays empty.
    }

    _label->setTextFormat(Qt::RichText);
    _label->setWordWrap(true);
    // With word wrap on, the label's height follows from its width, so the width is fixed.
    _label->setFixedWidth(900);
    _label->setText(html);
    setDialogWidget(_label);
}

QString LegalInfoDialog::sectionHtml(const QStringList &lines)
{
    QString html;
    int section = 0;
    bool listOpen = false;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = sectionTitlePattern().match(line);
        if (match.hasMatch()) {
            section = match.captured(1).toInt();
            if (listOpen) {
                html += QLatin1String("</ul>");
                listOpen = false;
            }
            continue;
        }
        if (section != thirdPartyWebsitesSection)
            continue;
        const QString trimmed = line.trimmed();
        // A blank line is skipped without closing the list, so items set apart by blank lines stay
        // in one list.
        if (trimmed.isEmpty())
            continue;
        const bool item = trimmed.startsWith(QLatin1Char('*'));
        if (item && !listOpen) {
            html += QLatin1String("<ul>");
            listOpen = true;
        } else if (!item && listOpen) {
            html += QLatin1String("</ul>");
            listOpen = false;
        }
        const QString tag = item ? QStringLiteral("li") : QStringLiteral("p");
        const QString content = (item ? trimmed.mid(1) : trimmed).trimmed().toHtmlEscaped();
        // arg() with three strings fills all places in one pass, so a "%1" inside the content
        // stays plain text.
        html += QStringLiteral("<%1>%2</%3>").arg(tag, content, tag);
    }
    // A list that reaches the last line has no later line to close it.
    if (listOpen)
        html += QLatin1String("</ul>");
    return html;
}
