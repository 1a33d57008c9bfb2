#include "app/widgets/FileTypeTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"

FileTypeTagEditorWidget::FileTypeTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::FileType, editorType, parent)
{
}

QWidget *FileTypeTagEditorWidget::createEditorWidget(QWidget *parent)
{
    // Values stored in tags, not texts shown to the user: they stay as they are in every language.
    static const QStringList fileTypes = {
        QStringLiteral("MP3"), QStringLiteral("MP2"), QStringLiteral("MP1"),  QStringLiteral("MPEG"),
        QStringLiteral("MPEG-2.5"), QStringLiteral("AAC"), QStringLiteral("WMA"), QStringLiteral("Vorbis"),
        QStringLiteral("Opus"), QStringLiteral("FLAC"), QStringLiteral("PCM")};
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->addItems(fileTypes);
    comboBox->setCurrentIndex(-1);
    return comboBox;
}
