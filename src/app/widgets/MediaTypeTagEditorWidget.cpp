/*
 * Fills the combo box built by the base class with a fixed list of media names and starts it
 * without a choice; the rest of the editing stays with the base class.
 */
#include "app/widgets/MediaTypeTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"

MediaTypeTagEditorWidget::MediaTypeTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::MediaType, editorType, parent)
{
}

QWidget *MediaTypeTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // Values stored in tags, not texts shown to the user: they stay as they are in every language.
    static const QStringList mediaTypes = {
        QStringLiteral("Digital media"), QStringLiteral("Analog media"), QStringLiteral("CD"),
        QStringLiteral("Laserdisc"), QStringLiteral("Vinyl"), QStringLiteral("MiniDisc"),
        QStringLiteral("Digital Audio Tape"), QStringLiteral("Digital Compact Cassette"), QStringLiteral("DVD"),
        QStringLiteral("Television"), QStringLiteral("Video"), QStringLiteral("Radio"),
        QStringLiteral("Telephone"), QStringLiteral("Cassette"), QStringLiteral("Reel")};
    // The cast is unchecked, so the base method has to keep returning an ExtComboBox.
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->addItems(mediaTypes);
    // Adding entries to an empty combo box makes the first one current; without this a new editor
    // would start on "Digital media".
    comboBox->setCurrentIndex(-1);
    return comboBox;
}
