/*
 * Wraps the editor of one tag item category, which stays empty from construction until load() adds
 * the category and hands it the selection. A flag set at the end makes later calls return at once.
 */
#include "app/dialogs/MultiTagEditorDialogPage.h"

#include "app/widgets/MultiTagEditorWidget.h"

#include <QVBoxLayout>

MultiTagEditorDialogPage::MultiTagEditorDialogPage(const AudioFileSelection &selection, TagItemCategory category,
                                                   QWidget *parent)
    : CommonDialogPage(parent), _selection(selection), _category(category),
      _tagEditorWidget(new MultiTagEditorWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tagEditorWidget);
}

MultiTagEditorDialogPage::~MultiTagEditorDialogPage() = default;

void MultiTagEditorDialogPage::load()
{
    if (_loaded)
        return;
    _tagEditorWidget->addCategory(_category);
    // The keys are read back after addCategory() instead of relying on the page's own category, so
    // whatever categories the editor then holds get the selection.
    const QList<TagItemCategory> categories = _tagEditorWidget->tagEditorWidgets().keys();
    for (TagItemCategory category : categories)
        _tagEditorWidget->setSelection(category, _selection);
    _loaded = true;
}
