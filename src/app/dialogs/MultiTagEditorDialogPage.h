#pragma once

#include "app/model/AudioFileSelection.h"
#include "guiutil/CommonDialogPage.h"
#include "tagutil/TagItemCategory.h"

class MultiTagEditorWidget;

// One category's page of the multi tag editor dialog: its editors are made and loaded with the
// selection only the first time the page is shown, so that the pages nobody opens cost nothing.
class MultiTagEditorDialogPage : public CommonDialogPage
{
    Q_OBJECT

public:
    MultiTagEditorDialogPage(const AudioFileSelection &selection, TagItemCategory category, QWidget *parent = nullptr);
    ~MultiTagEditorDialogPage() override;

    bool isLoaded() const override { return _loaded; }
    // Makes the category's editors and loads the selection into them, once.
    void load() override;
    // Shown as it is, without a tab header and a scroll area: the editor has its own.
    bool isUndecorated() const override { return true; }

    TagItemCategory category() const { return _category; }
    MultiTagEditorWidget *tagEditorWidget() const { return _tagEditorWidget; }

private:
    bool _loaded = false;
    AudioFileSelection _selection;
    TagItemCategory _category;
    MultiTagEditorWidget *_tagEditorWidget;
};
