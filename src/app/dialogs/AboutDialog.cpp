/*
 * Shows the program's name, version, credits and legal links as one HTML page, which the
 * constructor puts together from translated texts. The browser does not follow links itself: a
 * click goes to onAnchorClicked, which passes http and https addresses to the system and looks up
 * everything else under :/licenses/. The links written into the page and the paths built on a
 * click must therefore agree: with the language code "en", eula/eula-en.txt in the page is read
 * from :/licenses/eula/eula-en.txt.
 */
#include "app/dialogs/AboutDialog.h"

#include "app/main/QuaveroApp.h"
#include "coreutil/Exception.h"
#include "coreutil/FileSystem.h"
#include "coreutil/LocaleUtil.h"
#include "coreutil/MessageId.h"
#include "coreutil/TextCodec.h"
#include "coreutil/UiString.h"
#include "guiutil/IconProvider.h"
#include "guiutil/LayoutUtil.h"
#include "guiutil/ModalUtil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

namespace {

QString sectionHeading(const QString &text)
{
    return QStringLiteral("<h1 style='margin-top: 40px;'>%1</h1>").arg(text);
}

QString paragraph(const QString &text)
{
    return QStringLiteral("<p>%1</p>").arg(text);
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent, Qt::WindowFlags flags)
    : CommonDialog(parent, flags), _textBrowser(new QTextBrowser())
{
    const QString applicationName = QCoreApplication::applicationName();
    setWindowIcon(IconProvider::icon("info"));
    setWindowTitle(UiString(0x75545ab8_msg).arg(applicationName).toString(true));
    cancelButton()->hide();

    auto *layout = new QHBoxLayout();
    layout->addSpacing(32);
    layout->addWidget(LayoutUtil::iconLabel(QApplication::windowIcon(), 256, nullptr), 0, Qt::AlignTop);
    layout->addSpacing(32);
    layout->addWidget(_textBrowser);
    setDialogLayout(layout);

    _textBrowser->setMinimumWidth(500);
    _textBrowser->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _textBrowser->viewport()->setCursor(Qt::ArrowCursor);
    _textBrowser->setFrameShape(QFrame::NoFrame);
    // The text field takes the window's background colour, so that the page seems to lie on the
    // dialog itself.
    QPalette palette = _textBrowser->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    _textBrowser->setPalette(palette);
    // Otherwise QTextBrowser would load the target of a link in place of this page; now a click
    // only emits anchorClicked.
    _textBrowser->setOpenLinks(false);
    connect(_textBrowser, &QTextBrowser::anchorClicked, this, &AboutDialog::onAnchorClicked);

    const QString code = LocaleUtil::languageToCode(QuaveroApp::guiLocale().language(), LocaleUtil::Iso639_1);
    const QString domain = QCoreApplication::organizationDomain();
    // The domain carries no scheme; without one the link would read as a path of our own texts.
    const QString website = domain.contains(QLatin1String("://")) ? domain : QStringLiteral("https://") + domain;

    // The heading is three times the size of the application font, so 10 points give 30. The name
    // is escaped because it goes into markup.
    QString html = QStringLiteral("<p align='center' style='font-size: %1pt; font-weight: bold;'>%2</p>")
                       .arg(QApplication::font().pointSize() * 3)
                       .arg(applicationName.toHtmlEscaped());
    // One call of arg with all four strings replaces the markers in a single pass, so a percent
    // sign in the version or the domain is not taken for a marker.
    html += QStringLiteral("<h2 align='center' style='font-weight: normal;'>%1 %2<br/><a href='%3'>%4</a></h2>")
                .arg(UiString(0xfbe7721f_msg).toString(true), QCoreApplication::applicationVersion().toHtmlEscaped(),
                     website.toHtmlEscaped(), domain.toHtmlEscaped());

    html += sectionHeading(UiString(0x3eee51c2_msg).toString(true));
    html += paragraph(UiString(0x50edf51b_msg).toString(true));
    try {
        // The text is appended only after the read has returned, so a failure leaves the page as
        // built so far.
        html += FileSystem::readTextFile_E(QStringLiteral(":/translations/credits-%1.txt").arg(code), TextCodec::utf8);
    } catch (const Exception &) {
        // Without credits in this language the rest of the text still follows.
    }

    const QString agreement = UiString(0x4d40b6b6_msg).toString(false);
    html += sectionHeading(UiString(0x4d40b6b6_msg).toString(true));
    // The link has no scheme, and that is how onAnchorClicked tells it from a web address.
    html += paragraph(UiString(0xcfa8c998_msg)
                          .arg(QStringLiteral("<a href='eula/eula-%1.txt'>%2</a>").arg(code, agreement))
                          .toString(true));

    const QString privacyPolicy = UiString(0xd160ac56_msg).toString(false);
    html += sectionHeading(UiString(0xd160ac56_msg).toString(true));
    html += paragraph(
        UiString(0x3bbd010f_msg)
            .arg(QStringLiteral("<a href='privacy-policy/privacy-policy-%1.txt'>%2</a>").arg(code, privacyPolicy))
            .toString(true));

    html += sectionHeading(UiString(0x613c9ce8_msg).toString(true));
    html += paragraph(UiString(0x8fbd2462_msg).toString(true));
    _textBrowser->setHtml(html);
}

QSize AboutDialog::sizeHint() const
{
    return sizeHintByScreenPortion(50, QSize(320, 240), QSize(1920, 1080));
}

void AboutDialog::onAnchorClicked(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QDesktopServices::openUrl(url);
        return;
    }

    // Decoding turns escapes such as %20 back into the characters the resource is named with.
    const QString path = QStringLiteral(":/licenses/") + url.path(QUrl::FullyDecoded);
    if (!FileSystem::exists(path))
        return;
    QString text;
    try {
        text = FileSystem::readTextFile_E(path, TextCodec::utf8);
    } catch (const Exception &) {
        // An unreadable text shows as an empty one.
    }

    CommonDialog textDialog(this);
    textDialog.setWindowIcon(IconProvider::icon("info"));
    textDialog.setWindowTitle(FileSystem::fileName(FileSystem::cleanPath(path)));
    textDialog.cancelButton()->hide();
    auto *textEdit = new QPlainTextEdit();
    textEdit->setPlainText(text);
    textEdit->setFrameShape(QFrame::NoFrame);
    textEdit->viewport()->setCursor(Qt::ArrowCursor);
    textEdit->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Half of the available screen, but no more than 1000 by 750: an area of 1920 by 1040 gives
    // 960 by 520, and the fallback without a screen gives 512 by 384.
    textEdit->setMinimumSize(qMin(qRound(available.width() / 2.0), 1000), qMin(qRound(available.height() / 2.0), 750));
    textDialog.setDialogWidget(textEdit);
    ModalUtil::exec(&textDialog, 0);
}
