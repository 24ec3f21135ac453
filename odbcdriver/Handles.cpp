/*
 * Gives driver objects numbers that serve as their handles, turns those numbers back into objects,
 * and holds the text conversion and diagnostics that the statement code also uses. Registering and
 * freeing go through one locked table; a look-up first tries the thread's last answer, which a
 * global count of freed handles makes stale. Errors are kept for later: failure turns the
 * exception being handled into a record on the handle, and getDiagRec or getDiagField reads it
 * back by its position. Text goes out through putText, which cuts it to the buffer but reports the
 * full length.
 */
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "odbcdriver/Driver.h"
#include "server/OracleError.h"

namespace orbex::odbc {

namespace {

// A caller holds a number, not an address: a number is never given out twice, so a handle
// used after it was freed (or one never given out) is not found, even when the memory of
// the freed one went to a new handle.
struct Registry
{
    // Guards the map and the next number together, so two threads registering at once cannot take
    // the same number.
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Handle*> handles;
    // Raised by 0x10 before each use: the first handle gets 0x5a0010, the second 0x5a0020.
    std::uintptr_t next = 0x5a0000;
};

// Counts the handles freed so far: a thread's last look-up stays good while it is unchanged
// (a number is never given out again, so a new handle cannot make it wrong). Changed only
// under the registry's lock; a plain global, so the quick look-up below reads it directly.
std::atomic<std::uint64_t> g_freed{0};

// The last handle this thread looked up: a client calls on one statement many times in a row
// (a fetch, then a read of each column), and each call then costs no lock.
struct LastLookup
{
    std::uintptr_t id = 0;
    std::uint64_t freed = 0;
    Handle* handle = nullptr;
};
thread_local LastLookup t_last;

Registry& registry()
{
    static Registry* r = new Registry; // lives as long as the process: no order at exit
    return *r;
}

} // namespace

// The registry keeps only the pointer and does not own the object, so unregisterHandle must run
// before the object is deleted, or a later look-up would return a dangling pointer.
SQLHANDLE registerHandle(Handle* h)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.next += 0x10;
    h->id = r.next;
    r.handles.emplace(h->id, h);
    return handleOf(h);
}

// Does not delete the object. Raising the count makes every thread's remembered handle stale,
// whichever handle was freed, so each thread goes through the lock once more.
void unregisterHandle(Handle* h)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.handles.erase(h->id);
    g_freed.fetch_add(1, std::memory_order_release);
}

namespace {

// A handle other than the thread's last one: found in the registry under its lock.
__attribute__((noinline)) Handle* findInRegistry(std::uintptr_t id, Kind kind)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(id);
    if (it == r.handles.end())
        return nullptr;
    // Remembered even when the kind differs, since both look-up paths compare the kind on each
    // call. The count cannot move while the lock is held, so a relaxed read is enough.
    t_last = {id, g_freed.load(std::memory_order_relaxed), it->second};
    return it->second->kind == kind ? it->second : nullptr;
}

} // namespace

// Returns null for a null handle, an unknown or freed number, and a handle of another kind. The
// value is used only as a number and is not dereferenced.
Handle* findHandle(const void* h, Kind kind)
{
    if (!h)
        return nullptr;
    const auto id = reinterpret_cast<std::uintptr_t>(h);
    const std::uint64_t freed = g_freed.load(std::memory_order_acquire);
    const LastLookup& last = t_last;
    if (last.handle && last.id == id && last.freed == freed)
        return last.handle->kind == kind ? last.handle : nullptr;
    return findInRegistry(id, kind);
}

// A code with its own case is matched first, for example 1400 to 23000; what neither the cases nor
// the range below cover ends as HY000.
const char* stateOfOracleCode(int code)
{
    switch (code) {
    case 1:
    case 1400:
    case 1407:
    case 2290:
    case 2291:
    case 2292: return "23000";
    case 904: return "42S22";
    case 942: return "42S02";
    case 1008: return "07002";
    case 1017: return "28000";
    case 1476: return "22012";
    case 1722: return "22018";
    case 1830:
    case 1839:
    case 1840:
    case 1841:
    case 1843:
    case 1847:
    case 1858:
    case 1861: return "22007";
    case 12154:
    case 12541: return "08001";
    default: break;
    }
    // Tested after the switch, so 904 keeps its 42S22 while 932, which has no case, becomes 42000.
    if (code >= 900 && code < 1000)
        return "42000"; // the parser's errors
    return "HY000";
}

// Must be called from inside a catch block: it rethrows the current exception to sort it by type,
// and with none active the bare throw ends the process.
SQLRETURN failure(Handle* h)
{
    try {
        throw;
    } catch (const server::OracleError& e) {
        h->addDiag(stateOfOracleCode(e.code()), e.code(), e.what());
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, its base class. Earlier
        // records are dropped, so this one is left alone on the handle.
        h->diag.clear();
        h->addDiag("HY001", 0, "Memória insuficiente.");
    } catch (const std::exception& e) {
        h->addDiag("HY000", 0, e.what());
    } catch (...) {
        h->addDiag("HY000", 0, "Falha inesperada no driver ODBC do Orbex.");
    }
    return SQL_ERROR;
}

// The bytes are taken as they are, without conversion. A null text or a negative length other than
// SQL_NTS gives an empty string.
std::string toUtf8(const SQLCHAR* text, SQLINTEGER length)
{
    if (!text)
        return {};
    const char* s = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS)
        return std::string(s);
    if (length < 0)
        return {};
    return std::string(s, std::size_t(length));
}

// Here the length counts UTF-16 units, not bytes; callers that hold a byte count must halve it
// first.
std::string toUtf8(const SQLWCHAR* text, SQLINTEGER length)
{
    std::string out;
    if (!text)
        return out;
    std::size_t n = 0;
    if (length == SQL_NTS) {
        while (text[n])
            ++n;
    } else if (length > 0) {
        n = std::size_t(length);
    }
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        // A pair is joined only when both halves lie within the length: d83d de00 gives 0x10000 +
        // (0x3d << 10) + 0x200 = 0x1f600.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < n && text[i + 1] >= 0xdc00
            && text[i + 1] < 0xe000) {
            c = 0x10000 + ((c - 0xd800) << 10) + (char32_t(text[i + 1]) - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd; // a lone surrogate
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Bad input does not fail: a wrong lead byte, or a sequence cut short, yields U+FFFD and reading
// resumes one byte later, so the following valid text is kept.
std::u16string toUtf16(const std::string& utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        char32_t c = s[i];
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xe0) == 0xc0) {
            c &= 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            c &= 0x0f;
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            c &= 0x07;
            extra = 3;
        } else {
            out += u'\xfffd';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // Tests the end of the text before reading the byte, since a sequence may be cut off
            // there.
            if (i + std::size_t(k) >= n || (s[i + k] & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3f);
        }
        if (!ok) {
            out += u'\xfffd';
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        // The reverse of the joining in toUtf8: 0x1f600 less 0x10000 is 0xf600, which splits into
        // d83d and de00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xd800 + (c >> 10));
            out += char16_t(0xdc00 + (c & 0x3ff));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

namespace {

// A null buffer only asks for the length and gives no warning; a buffer with no room for the
// terminator counts as cut unless the text is empty.
template <typename Length>
SQLRETURN putTextImpl(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                      bool wide, bool lengthInBytes, Length* length)
{
    bool cut = false;
    if (wide) {
        const std::u16string text = toUtf16(utf8);
        // With two-byte units, 8 bytes make 4 units: "abcdef" goes out as "abc" plus the
        // terminator, and the length reported is 12 bytes.
        const SQLLEN units = lengthInBytes ? bufferLength / SQLLEN(sizeof(SQLWCHAR)) : bufferLength;
        if (buffer && units > 0) {
            const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(units - 1));
            auto* out = static_cast<SQLWCHAR*>(buffer);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = SQLWCHAR(text[i]);
            out[n] = 0;
            cut = n < text.size();
        } else {
            cut = buffer && !text.empty();
        }
        if (length)
            *length = Length(lengthInBytes ? text.size() * sizeof(SQLWCHAR) : text.size());
    } else {
        if (buffer && bufferLength > 0) {
            const std::size_t n = std::min<std::size_t>(utf8.size(), std::size_t(bufferLength - 1));
            std::memcpy(buffer, utf8.data(), n);
            static_cast<char*>(buffer)[n] = '\0';
            cut = n < utf8.size();
        } else {
            cut = buffer && !utf8.empty();
        }
        if (length)
            *length = Length(utf8.size());
    }
    if (cut && buffer) {
        h->addDiag("01004", 0, "Texto truncado: o espaço recebido não comporta o valor inteiro.");
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

} // namespace

// The overloads differ only in the integer type written through length, so a caller's variable is
// filled at its own width.
SQLRETURN putText(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                  bool wide, bool lengthInBytes, SQLLEN* length)
{
    return putTextImpl(h, utf8, buffer, bufferLength, wide, lengthInBytes, length);
}
SQLRETURN putText(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                  bool wide, bool lengthInBytes, SQLSMALLINT* length)
{
    return putTextImpl(h, utf8, buffer, bufferLength, wide, lengthInBytes, length);
}
SQLRETURN putText(Handle* h, const std::string& utf8, SQLPOINTER buffer, SQLLEN bufferLength,
                  bool wide, bool lengthInBytes, SQLINTEGER* length)
{
    return putTextImpl(h, utf8, buffer, bufferLength, wide, lengthInBytes, length);
}

} // namespace orbex::odbc

namespace orbex::odbc {

namespace {

// The kind looked up follows from the type, which is what lets getDiagField cast the result to
// Stmt or Dbc after testing type alone.
Handle* diagHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    switch (type) {
    case SQL_HANDLE_ENV: return findHandle(handle, Kind::Env);
    case SQL_HANDLE_DBC: return findHandle(handle, Kind::Dbc);
    case SQL_HANDLE_STMT: return findHandle(handle, Kind::Stmt);
    default: return nullptr;
    }
}

} // namespace

// Records count from 1, and one past the last gives SQL_NO_DATA, which ends a caller's loop. The
// state buffer needs room for six characters, and the message length is in characters.
SQLRETURN getDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLPOINTER state,
                     SQLINTEGER* native, SQLPOINTER message, SQLSMALLINT bufferLength,
                     SQLSMALLINT* length, bool wide)
{
    Handle* h = diagHandle(type, handle);
    if (!h)
        return SQL_INVALID_HANDLE;
    if (record < 1 || bufferLength < 0)
        return SQL_ERROR;
    if (std::size_t(record) > h->diag.size())
        return SQL_NO_DATA;
    const DiagRecord& r = h->diag[std::size_t(record) - 1];
    if (state) {
        if (wide) {
            auto* out = static_cast<SQLWCHAR*>(state);
            for (std::size_t i = 0; i < 5; ++i)
                out[i] = SQLWCHAR(i < r.state.size() ? r.state[i] : '0');
            out[5] = 0;
        } else {
            auto* out = static_cast<char*>(state);
            std::memcpy(out, r.state.c_str(), 5);
            out[5] = '\0';
        }
    }
    if (native)
        *native = r.native;
    // A cut message is reported by the return code alone: the record list stays as it is.
    Handle scratch(h->kind);
    return putText(&scratch, r.message, message, bufferLength, wide, false, length);
}

// Text lengths are in bytes here, unlike in getDiagRec. The scratch handle takes the truncation
// record, so reading diagnostics does not add to them.
SQLRETURN getDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                       SQLPOINTER info, SQLSMALLINT bufferLength, SQLSMALLINT* length, bool wide)
{
    Handle* h = diagHandle(type, handle);
    if (!h)
        return SQL_INVALID_HANDLE;
    Handle scratch(h->kind);
    auto text = [&](const std::string& value) {
        return putText(&scratch, value, info, bufferLength, wide, true, length);
    };
    // These fields belong to the whole handle, so they are answered before the record number is
    // checked.
    switch (field) {
    case SQL_DIAG_NUMBER:
        if (info)
            *static_cast<SQLINTEGER*>(info) = SQLINTEGER(h->diag.size());
        return SQL_SUCCESS;
    case SQL_DIAG_RETURNCODE:
        if (info)
            *static_cast<SQLRETURN*>(info) = h->lastReturn;
        return SQL_SUCCESS;
    case SQL_DIAG_ROW_COUNT:
    case SQL_DIAG_CURSOR_ROW_COUNT: {
        SQLLEN n = 0;
        // The count stays 0 for other handle types, for statements not yet executed and for those
        // that return rows.
        if (type == SQL_HANDLE_STMT) {
            auto* s = static_cast<Stmt*>(h);
            if (s->statement && s->executed && !s->statement->returnsRows())
                n = SQLLEN(s->statement->rowsAffected());
        }
        if (info)
            *static_cast<SQLLEN*>(info) = n;
        return SQL_SUCCESS;
    }
    case SQL_DIAG_DYNAMIC_FUNCTION: return text("");
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
        if (info)
            *static_cast<SQLINTEGER*>(info) = SQL_DIAG_UNKNOWN_STATEMENT;
        return SQL_SUCCESS;
    default: break;
    }
    // From here on the fields describe one record, so its number has to exist.
    if (record < 1)
        return SQL_ERROR;
    if (std::size_t(record) > h->diag.size())
        return SQL_NO_DATA;
    const DiagRecord& r = h->diag[std::size_t(record) - 1];
    switch (field) {
    case SQL_DIAG_SQLSTATE: return text(r.state);
    case SQL_DIAG_NATIVE:
        if (info)
            *static_cast<SQLINTEGER*>(info) = r.native;
        return SQL_SUCCESS;
    case SQL_DIAG_MESSAGE_TEXT: return text(r.message);
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
        // For example HY000 and IM002 answer "ODBC 3.0", while 23000 answers "ISO 9075".
        return text(r.state.compare(0, 2, "IM") == 0 || r.state.compare(0, 2, "HY") == 0
                            || r.state == "01S02" || r.state == "01S07"
                        ? "ODBC 3.0"
                        : "ISO 9075");
    case SQL_DIAG_CONNECTION_NAME: return text("");
    case SQL_DIAG_SERVER_NAME: {
        std::string server;
        if (type == SQL_HANDLE_DBC)
            server = static_cast<Dbc*>(h)->dsn;
        else if (type == SQL_HANDLE_STMT)
            server = static_cast<Stmt*>(h)->dbc->dsn;
        return text(server);
    }
    case SQL_DIAG_COLUMN_NUMBER:
        if (info)
            *static_cast<SQLINTEGER*>(info) = SQL_NO_COLUMN_NUMBER;
        return SQL_SUCCESS;
    case SQL_DIAG_ROW_NUMBER:
        if (info)
            *static_cast<SQLLEN*>(info) = SQL_NO_ROW_NUMBER;
        return SQL_SUCCESS;
    default: return SQL_ERROR;
    }
}

} // namespace orbex::odbc
