/*
 * Fills the base class's combo box with the genre names and leaves it without a choice.
 */
#include "app/widgets/GenreTagEditorWidget.h"

#include "guiutil/ExtComboBox.h"
#include "tagutil/tagio/Id3v1TagIo.h"

GenreTagEditorWidget::GenreTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : ComboBoxStringTagEditorWidget(TagItemType::Genre, editorType, parent)
{
}

QWidget *GenreTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *comboBox = static_cast<ExtComboBox *>(ComboBoxStringTagEditorWidget::createEditorWidget(parent));
    comboBox->addItems(Id3v1TagIo::genreList());
    // Adding items to an empty combo box selects the first one, which would show a genre nobody
    // chose.
    comboBox->setCurrentIndex(-1);
    return comboBox;
}
