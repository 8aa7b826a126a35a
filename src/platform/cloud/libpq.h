// The PostgreSQL client library, opened at its first use instead of by the dynamic loader
// at start: a game that never names a PostgreSQL store neither maps libpq nor the twenty
// libraries it needs (TLS, Kerberos, LDAP) nor runs their initialisers.
#pragma once

#include <libpq-fe.h>

namespace hd::cloud {

// The functions the PostgreSQL backend and its set-up call, by their libpq names.
struct Libpq {
    decltype(&::PQcancel) cancel;
    decltype(&::PQclear) clear;
    decltype(&::PQcmdTuples) cmdTuples;
    decltype(&::PQconnectdb) connectdb;
    decltype(&::PQconnectdbParams) connectdbParams;
    decltype(&::PQconninfoFree) conninfoFree;
    decltype(&::PQconninfoParse) conninfoParse;
    decltype(&::PQerrorMessage) errorMessage;
    decltype(&::PQexec) exec;
    decltype(&::PQexecParams) execParams;
    decltype(&::PQfinish) finish;
    decltype(&::PQfreeCancel) freeCancel;
    decltype(&::PQfreemem) freemem;
    decltype(&::PQgetCancel) getCancel;
    decltype(&::PQgetisnull) getisnull;
    decltype(&::PQgetlength) getlength;
    decltype(&::PQgetvalue) getvalue;
    decltype(&::PQntuples) ntuples;
    decltype(&::PQreset) reset;
    decltype(&::PQresultErrorField) resultErrorField;
    decltype(&::PQresultStatus) resultStatus;
    decltype(&::PQsetNoticeProcessor) setNoticeProcessor;
    decltype(&::PQstatus) status;
};

// The library's soname: its major version has been 5 since PostgreSQL 8.
inline constexpr const char* kLibpqName = "libpq.so.5";

// The library, loaded at the first call (once, from any thread) and kept open; throws
// BackendError naming the library and the loader's reason when it or one of its functions
// cannot be found, and tries again at the next call.
const Libpq& Pq();

}  // namespace hd::cloud
