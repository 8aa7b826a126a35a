/*
 * Opens libpq at run time and hands out its functions as a table of typed pointers. The first Pq()
 * call runs Load(), which resolves the symbols one by one; a failure throws BackendError with the
 * loader's reason, so callers never get a partly filled table.
 */
#include "platform/cloud/libpq.h"

#include <dlfcn.h>

#include <string>

#include "platform/cloud/cloud_backend.h"

namespace hd::cloud {

namespace {

// dlerror() clears its message once read, so call this right after the failed dl call, and only
// once.
std::string LoaderError() {
    const char* why = dlerror();
    return why ? why : "no reason given";
}

// Function is deduced from the table field, but nothing checks that name matches it: a wrong pair
// compiles and calls the wrong function.
template <class Function>
void Resolve(void* library, const char* name, Function& out) {
    void* symbol = dlsym(library, name);
    if (!symbol) throw BackendError(std::string("the PostgreSQL client library lacks ") + name + ": " + LoaderError());
    out = reinterpret_cast<Function>(symbol);
}

// RTLD_NOW makes unresolved symbols fail here, as a BackendError, instead of at some later call.
Libpq Load() {
    // Kept open for the life of the process: connections may be open until its end.
    void* library = dlopen(kLibpqName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw BackendError(std::string("the PostgreSQL client library ") + kLibpqName +
                           " cannot be loaded (install libpq5): " + LoaderError());
    Libpq pq{};
    Resolve(library, "PQcancel", pq.cancel);
    Resolve(library, "PQclear", pq.clear);
    Resolve(library, "PQcmdTuples", pq.cmdTuples);
    Resolve(library, "PQconnectdb", pq.connectdb);
    Resolve(library, "PQconnectdbParams", pq.connectdbParams);
    Resolve(library, "PQconninfoFree", pq.conninfoFree);
    Resolve(library, "PQconninfoParse", pq.conninfoParse);
    Resolve(library, "PQerrorMessage", pq.errorMessage);
    Resolve(library, "PQexec", pq.exec);
    Resolve(library, "PQexecParams", pq.execParams);
    Resolve(library, "PQfinish", pq.finish);
    Resolve(library, "PQfreeCancel", pq.freeCancel);
    Resolve(library, "PQfreemem", pq.freemem);
    Resolve(library, "PQgetCancel", pq.getCancel);
    Resolve(library, "PQgetisnull", pq.getisnull);
    Resolve(library, "PQgetlength", pq.getlength);
    Resolve(library, "PQgetvalue", pq.getvalue);
    Resolve(library, "PQntuples", pq.ntuples);
    Resolve(library, "PQreset", pq.reset);
    Resolve(library, "PQresultErrorField", pq.resultErrorField);
    Resolve(library, "PQresultStatus", pq.resultStatus);
    Resolve(library, "PQsetNoticeProcessor", pq.setNoticeProcessor);
    Resolve(library, "PQstatus", pq.status);
    return pq;
}

}  // namespace

const Libpq& Pq() {
    // Immutable once made; an initialiser that throws leaves it unmade for the next call.
    static const Libpq pq = Load();
    // The table has no destructor, so this reference stays usable even during static destruction.
    return pq;
}

}  // namespace hd::cloud
