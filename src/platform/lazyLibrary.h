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
//   const FooLibrary *foo = lazy_library::load<FooLibrary>(u"libfoo"_s, u"foo"_s, 1, reason);
//
// Each member has the type the library's header declares, so a call through
// the table is checked as a direct call would be.
#define DQ_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define DQ_LIBRARY_VISIT(name) visit(name, #name);
#define DQ_LIBRARY_TABLE(FUNCTIONS)                                                                                \
    FUNCTIONS(DQ_LIBRARY_MEMBER)                                                                                   \
    template <class Visit> void forEach(Visit &&visit) { FUNCTIONS(DQ_LIBRARY_VISIT) }

namespace lazy_library {

// What a load of a table came to.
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

// Loads the library and finds every function of the table. `title` names
// the library in the reason given when it is missing or lacks a function.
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

// The table with every function found, or nullptr with the reason: loaded
// on the first call, the same answer on every later one (never retried).
// Neither the library nor the table is ever freed, not even at exit: code
// and threads using them may outlive any destructor that would run then.
template <class Table>
const Table *load(const QString &title, const QString &name, int version, QString &reason)
{
    static const Loaded<Table> *const loaded = new Loaded<Table>(loadTable<Table>(title, name, version));
    return loaded->get(reason);
}

} // namespace lazy_library
