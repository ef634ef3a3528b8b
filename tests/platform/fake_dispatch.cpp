/*
 * Implements the fake automation objects behind the tests. A table ties each kind of object to the
 * member names it knows and their ids. GetIDsOfNames resolves names only against the table rows of
 * the object's own kind and logs each lookup. Invoke finds the member by id, writes one log line
 * of kind, member, manner of call and arguments, and asks the log's answer hook for the outcome.
 * On success, Workbooks, Add, Sheets, Item and Range hand back a new fake of the next kind. All
 * fakes of one program share one DispatchLog, whose alive count rises in each constructor and
 * falls in each destructor.
 */
#include "fake_dispatch.h"

#include <cstdio>
#include <cwchar>

#include <oleauto.h>
#include <windows.h>

namespace ledgerleaf::test {

namespace {

// One table row: the kind of object the member is found on, its name, and its id. Both lookup
// directions filter by kind first.
struct Member {
    FakeDispatch::Kind kind;
    const wchar_t* name;
    DISPID id;
};

using K = FakeDispatch::Kind;

// Excel's members with the dispatch ids its type library documents; Save, Close and Quit are
// known so that a call to them would show in the log.
const Member kMembers[] = {
    {K::Application, L"Visible", 0x22E}, {K::Application, L"Workbooks", 0x23C},
    {K::Application, L"Sheets", 0x1E5},  {K::Application, L"Quit", 0x12E},
    {K::Workbooks, L"Add", 0xB5},        {K::Workbook, L"Save", 0x11B},
    {K::Workbook, L"Close", 0x115},      {K::Sheets, L"Item", 0xAA},
    {K::Sheet, L"Range", 0xC5},          {K::Range, L"Value", 0x06},
    {K::Range, L"AutoFit", 0xED},
};

// Gives the prefix of every log and lookup line. The "?" after the switch is reached only for a
// value outside the enum.
const char* kindName(K kind) {
    switch (kind) {
        case K::Application:
            return "Application";
        case K::Workbooks:
            return "Workbooks";
        case K::Workbook:
            return "Workbook";
        case K::Sheets:
            return "Sheets";
        case K::Sheet:
            return "Sheet";
        case K::Range:
            return "Range";
    }
    return "?";
}

// Converts in two passes: the first call, with no buffer, returns the byte count, and the second
// fills a string of exactly that size. The explicit length means no terminator is copied. A length
// of zero or less returns an empty string without calling the converter.
std::string utf8(const wchar_t* text, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// Renders an argument for the log line. Texts are quoted, booleans are true or false, and 32-bit
// integers are digits. A two-dimensional variant array is written row by row, e.g. a 2x3 block
// becomes {"'d2"|"'m2"|"'h2" / "'d3"|"'m3"|"'h3"}. Elements are rendered recursively. Any other
// type shows as its vt number.
std::string describe(const VARIANT& value) {
    switch (value.vt) {
        case VT_BSTR:
            return "\"" + utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal))) + "\"";
        case VT_BOOL:
            return value.boolVal == VARIANT_TRUE ? "true" : "false";
        case VT_I4:
            return std::to_string(value.lVal);
        case VT_ARRAY | VT_VARIANT: {
            SAFEARRAY* array = value.parray;
            // Only two-dimensional arrays are spelled out cell by cell; any other array shows just
            // its dimension count.
            if (SafeArrayGetDim(array) != 2)
                return "{array of " + std::to_string(SafeArrayGetDim(array)) + " dimensions}";
            LONG rowLow = 0, rowHigh = 0, columnLow = 0, columnHigh = 0;
            SafeArrayGetLBound(array, 1, &rowLow);
            SafeArrayGetUBound(array, 1, &rowHigh);
            SafeArrayGetLBound(array, 2, &columnLow);
            SafeArrayGetUBound(array, 2, &columnHigh);
            std::string out = "{";
            // The expected lines assume bounds starting at 1. Any other lower bound is printed as
            // a "from r,c: " prefix, so an array starting at 0 gives a different line.
            if (rowLow != 1 || columnLow != 1)
                out += "from " + std::to_string(rowLow) + "," + std::to_string(columnLow) + ": ";
            for (LONG r = rowLow; r <= rowHigh; ++r) {
                if (r > rowLow)
                    out += " / ";
                for (LONG c = columnLow; c <= columnHigh; ++c) {
                    LONG index[2] = {r, c};
                    VARIANT element;
                    VariantInit(&element);
                    // The element is copied out into the local variant and cleared after it is
                    // described, so text elements are not left allocated.
                    SafeArrayGetElement(array, index, &element);
                    out += (c > columnLow ? "|" : "") + describe(element);
                    VariantClear(&element);
                }
            }
            return out + "}";
        }
        default:
            return "<vt " + std::to_string(value.vt) + ">";
    }
}

}  // namespace

// Each object starts with one reference (references_ is 1), so an alive count back at zero means
// every handed-out reference was released.
FakeDispatch::FakeDispatch(Kind kind, DispatchLog& log) : kind_(kind), log_(log) {
    ++log_.alive;
}

FakeDispatch::~FakeDispatch() {
    --log_.alive;
}

// Answers only IUnknown and IDispatch, both with the same pointer and one more reference.
HRESULT FakeDispatch::QueryInterface(REFIID riid, void** object) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDispatch::AddRef() {
    ++log_.addRefs;
    return ++references_;
}

// Returns the local copy, because the members are gone once the object has deleted itself at zero.
ULONG FakeDispatch::Release() {
    ++log_.releases;
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

// No type information is offered, so callers have to resolve names through GetIDsOfNames.
HRESULT FakeDispatch::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    *info = nullptr;
    return E_NOTIMPL;
}

// Names are compared case-insensitively, and only with members of this object's kind; "Range"
// asked of an Application fake is therefore unknown. An unknown name gets DISPID_UNKNOWN and makes
// the result DISP_E_UNKNOWNNAME, but later names are still resolved. lookupCount grows even when
// keepCalls is false.
HRESULT FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ++log_.lookupCount;
        if (log_.keepCalls)
            log_.lookups.push_back(std::string(kindName(kind_)) + "." +
                                   utf8(names[i], static_cast<int>(std::wcslen(names[i]))));
        ids[i] = DISPID_UNKNOWN;
        for (const Member& member : kMembers)
            if (member.kind == kind_ && _wcsicmp(member.name, names[i]) == 0)
                ids[i] = member.id;
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT FakeDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* exception, UINT*) {
    ++log_.invokes;
    const Member* called = nullptr;
    for (const Member& member : kMembers)
        if (member.kind == kind_ && member.id == id)
            called = &member;
    std::string line = std::string(kindName(kind_)) + ".";
    // An id not in this kind's rows is logged and refused before the answer hook is consulted.
    if (!called) {
        log_.calls.push_back(line + "<unknown id " + std::to_string(id) + ">");
        return DISP_E_MEMBERNOTFOUND;
    }
    line += utf8(called->name, static_cast<int>(std::wcslen(called->name)));
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    if (put) {
        // A proper property put passes exactly one named argument, DISPID_PROPERTYPUT. Any other
        // form is marked in the line so a test sees it.
        line += params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT
                    ? " put"
                    : " put without its named argument";
    } else {
        // Without the put flag, a call that has the method bit logs as "call" even if the get bit
        // is also set.
        line += (flags & DISPATCH_METHOD) ? " call" : " get";
    }
    // The arguments come last one first.
    if (log_.keepCalls) {
        // rgvarg holds the arguments last first, so counting down restores source order. For
        // Range("a1","c1"), rgvarg[1] is "a1", and the line gains ` "a1","c1"`.
        for (UINT i = params->cArgs; i > 0; --i)
            line += std::string(i == params->cArgs ? " " : ",") + describe(params->rgvarg[i - 1]);
        log_.calls.push_back(line);
    }

    // When keepCalls is false, the hook sees the line without arguments, e.g. "Range.Value put".
    const HRESULT answer = log_.answer ? log_.answer(line) : S_OK;
    if (FAILED(answer)) {
        // A refusal of type DISP_E_EXCEPTION also fills the caller's EXCEPINFO, with newly
        // allocated source and description strings that the caller must free.
        if (answer == DISP_E_EXCEPTION && exception) {
            *exception = EXCEPINFO{};
            exception->scode = static_cast<SCODE>(0x800A03EC);
            exception->bstrSource = SysAllocString(L"Microsoft Excel");
            exception->bstrDescription = SysAllocString(L"refused");
        }
        return answer;
    }
    // Ids that yield an object select the kind of the new fake. Every other id returns early with
    // the boolean true, except for puts or when no result slot was given.
    K gives = kind_;
    switch (id) {
        case 0x23C:
            gives = K::Workbooks;
            break;
        case 0xB5:
            gives = K::Workbook;
            break;
        case 0x1E5:
            gives = K::Sheets;
            break;
        case 0xAA:
            gives = K::Sheet;
            break;
        case 0xC5:
            gives = K::Range;
            break;
        default:
            // Other members give no object (AutoFit gives true, as Excel does).
            if (result && !put) {
                VariantInit(result);
                result->vt = VT_BOOL;
                result->boolVal = VARIANT_TRUE;
            }
            return S_OK;
    }
    // Object-yielding members need a result slot; without one, no object is created.
    if (!result)
        return E_INVALIDARG;
    VariantInit(result);
    result->vt = VT_DISPATCH;
    // The new fake's single initial reference passes to the caller through the result variant.
    result->pdispVal = new FakeDispatch(gives, log_);
    return S_OK;
}

}  // namespace ledgerleaf::test
