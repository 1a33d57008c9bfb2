/*
 * Keeps its own copy of the selection, whose model subclasses use.
 */
#include "app/model/ModelOperation.h"

ModelOperation::ModelOperation(const AudioFileSelection &selection, QObject *parent)
    : Operation(parent), _selection(selection)
{
}
