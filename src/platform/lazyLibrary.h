#pragma once
#include <QLibrary>
#include <QString>

#include <memory>
#include <type_traits>

// A system library the program needs only on some paths (a decoder, the
// sound-card fallback, the update check), loaded the first time one of them
// runs instead of at every start, where mapping and relocating it would cost
// every user. Its functions are named once, in a table:
//
//   #define DQ_FOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct FooLibrary { DQ_LIBRARY_TABLE(DQ_FOO_FUNCTIONS) };
//   static const auto foo = lazy_library::loadTable<FooLibrary>(u"libfoo"_s, u"foo"_s, 1);
//
// Each member has the type the library's header declares, so a call through
// the table is checked as a direct call would be.
#define DQ_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define DQ_LIBRARY_VISIT(name) visit(name, #name);
#define DQ_LIBRARY_TABLE(FUNCTIONS)                                                                                \
    FUNCTIONS(DQ_LIBRARY_MEMBER)                                                                                   \
    template <class Visit> void forEach(Visit &&visit) { FUNCTIONS(DQ_LIBRARY_VISIT) }

namespace lazy_library {

// What a table's one load came to. Kept in a function's static, it is the
// answer for the whole run: never retried, and neither the library nor its
// table is ever freed, since code and threads using them may outlive any
// destructor that would run at exit (they stay reachable from the static).
template <class Table>
struct Loaded {
    const Table *table = nullptr;
    QLibrary *library = nullptr;
    QString failure;

    // The table with every function found, or nullptr with the reason.
    const Table *get(QString &reason) const
    {
        if (!table)
            reason = failure;
        return table;
    }
};

namespace detail {
// lib<name>.so.<version>, the soname the program was built against.
QLibrary *open(const QString &title, const QString &name, int version, QString &failure);
QFunctionPointer resolve(QLibrary &library, const QString &title, const char *symbol, QString &failure);
void report(const QString &failure);
} // namespace detail

// `title` names the library in the reason given when it is missing or lacks
// a function.
template <class Table>
Loaded<Table> loadTable(const QString &title, const QString &name, int version)
{
    Loaded<Table> result;
    result.library = detail::open(title, name, version, result.failure);
    if (result.library) {
        auto table = std::make_unique<Table>();
        bool all = true;
        table->forEach([&](auto &function, const char *symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                detail::resolve(*result.library, title, symbol, result.failure));
            all = all && function;
        });
        if (all)
            result.table = table.release();
    }
    if (!result.table)
        detail::report(result.failure);
    return result;
}

} // namespace lazy_library
