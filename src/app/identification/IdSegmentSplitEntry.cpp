/*
 * Copies the text but only points at the word, which must outlive its use here.
 */
#include "app/identification/IdSegmentSplitEntry.h"

IdSegmentSplitEntry::IdSegmentSplitEntry(const QString &text, IdWord *word) : _text(text), _word(word) {}
