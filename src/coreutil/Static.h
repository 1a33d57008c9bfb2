#pragma once

#include <type_traits>

// Process-wide values built on first use. Each call site passes its own lambda; the closure type
// of a lambda is unique, so each lambda gets its own function-local static, initialised once under
// the thread-safe guard of function-local statics (a concurrent first caller waits) and destroyed
// at process exit.
//
//     const QSet<QString> &Words::list() { return Static::constant([] { return readList(); }); }
//
// Call them from one non-template function per value (as above): the same lambda expression
// written at two places is two values.
class Static
{
public:
    Static() = delete;

    // A value that never changes after it was built.
    template <typename Build>
    static const std::invoke_result_t<Build> &constant(Build build)
    {
        static_assert(!std::is_pointer_v<Build>, "a function pointer type is shared by all its uses");
        static const std::invoke_result_t<Build> value = build();
        return value;
    }

    // A value that callers may change; its owner guards it where threads share it.
    template <typename Build>
    static std::invoke_result_t<Build> &variable(Build build)
    {
        static_assert(!std::is_pointer_v<Build>, "a function pointer type is shared by all its uses");
        static std::invoke_result_t<Build> value = build();
        return value;
    }
};
