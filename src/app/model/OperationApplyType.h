#pragma once

// Why a model operation reaches its model. Apply and redo are treated alike unless a model says
// otherwise.
enum class OperationApplyType : int {
    Apply = 0, // the operation runs for the first time
    Undo = 1,
    Redo = 2,
};
