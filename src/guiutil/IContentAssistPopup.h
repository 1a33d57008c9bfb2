#pragma once

class QAbstractItemView;
class QString;

// What a content-assist popup implements next to its item view: it fills its model with proposals
// for the text at a cursor position and says where a picked text goes.
class IContentAssistPopup
{
public:
    // The item view that is shown as the popup.
    virtual QAbstractItemView *popupWidget() = 0;
    // The item data role that holds the text an entry inserts.
    virtual int insertTextRole() = 0;
    // Fills the model with the proposals for the text at the cursor position and fixes the insert
    // position and replace length for them.
    virtual void contentAssist(const QString &text, int cursorPosition) = 0;
    // Where a picked text goes; the popup opens under it.
    virtual int insertPosition() = 0;
    // How many characters from the insert position a picked text replaces; 0 or less inserts.
    virtual int replaceLength() = 0;

protected:
    // Popups are deleted as widgets, never through this interface.
    ~IContentAssistPopup() = default;
};
