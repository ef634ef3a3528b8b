/*
 * Drives a spreadsheet program through late-bound COM calls. startSpreadsheetProgram creates the
 * application as a local server, and ComSpreadsheetAutomation reaches the workbook, sheet and
 * range by invoking members on objects that earlier calls returned. Every call goes through
 * invoke, which caches the dispatch id, reverses the arguments, calls Invoke and sorts the HRESULT
 * through resultOf. Arguments frees each call's VARIANTs afterwards, and each DispatchRef holds
 * one returned object's reference.
 */
#include "platform/spreadsheet/com_spreadsheet_automation.h"

#ifdef _WIN32

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

namespace ledgerleaf {

namespace {

// The answers of a program the call did not reach: gone away (closed, crashed, its proxy lost
// it), or refusing every call for now (busy, the user editing a cell), where trying its cells
// one by one at once would only be refused as often.
bool didNotReach(HRESULT hr) {
    constexpr HRESULT kServerUnavailable = static_cast<HRESULT>(0x800706BA);
    constexpr HRESULT kCallFailed = static_cast<HRESULT>(0x800706BE);
    return hr == RPC_E_DISCONNECTED || hr == CO_E_OBJNOTCONNECTED || hr == RPC_E_SERVER_DIED ||
           hr == RPC_E_SERVER_DIED_DNE || hr == kServerUnavailable || hr == kCallFailed ||
           hr == RPC_E_CALL_REJECTED || hr == RPC_E_SERVERCALL_RETRYLATER;
}

// Any success code, S_FALSE included, is Done. Only the codes didNotReach lists give Unreachable,
// so an error the program raised or a name it lacks is Failed.
AutomationResult resultOf(HRESULT hr) {
    if (SUCCEEDED(hr))
        return AutomationResult::Done;
    return didNotReach(hr) ? AutomationResult::Unreachable : AutomationResult::Failed;
}

// A BSTR of the UTF-8 `text`; bytes that are not UTF-8 become U+FFFD. Null when out of memory.
BSTR bstrFromUtf8(const std::string& text) {
    // MultiByteToWideChar fails on zero input bytes, so an empty text gets its empty BSTR
    // directly.
    if (text.empty())
        return SysAllocStringLen(L"", 0);
    // This first pass only measures, returning the UTF-16 units needed (2 for "a1").
    // SysAllocStringLen then adds the terminator itself.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (out)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, length);
    return out;
}

VARIANT textVariant(const std::string& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = bstrFromUtf8(text);
    return value;
}

// The arguments of one call, cleared when the call is over.
struct Arguments {
    std::vector<VARIANT> values;
    // Frees each BSTR and SAFEARRAY, also on the early returns of the methods building the
    // arguments.
    ~Arguments() {
        for (VARIANT& value : values)
            VariantClear(&value);
    }
};

}  // namespace

ComApartment::ComApartment() {
    // A thread in the multi-threaded apartment (RPC_E_CHANGED_MODE) can use COM as it is.
    joined_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

// CoInitializeEx returns S_FALSE when the thread already had this apartment, and that call must be
// balanced too. A failed call must not be.
ComApartment::~ComApartment() {
    if (joined_)
        CoUninitialize();
}

DispatchRef& DispatchRef::operator=(DispatchRef&& other) noexcept {
    if (this != &other) {
        reset(other.object_);
        other.object_ = nullptr;
    }
    return *this;
}

// Releases the old reference before adopting `object`, which must carry its own reference. reset()
// with no argument only releases.
void DispatchRef::reset(IDispatch* object) {
    if (object_)
        object_->Release();
    object_ = object;
}

ComSpreadsheetAutomation::ComSpreadsheetAutomation(IDispatch* application)
    : application_(application) {}

ComSpreadsheetAutomation::~ComSpreadsheetAutomation() {
    // The newest first; the program itself stays open with the workbook.
    range_.reset();
    sheet_.reset();
    workbook_.reset();
    application_.reset();
}

AutomationResult ComSpreadsheetAutomation::invoke(IDispatch* object, const wchar_t* name,
                                                  WORD flags, std::vector<VARIANT>& args,
                                                  DispatchRef* result) {
    if (!object)
        return AutomationResult::Failed;
    DISPID id = DISPID_UNKNOWN;
    // An id found once for a name is reused on every later object, which saves a round trip per
    // call.
    const auto known = ids_.find(name);
    if (known != ids_.end()) {
        id = known->second;
    } else {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        // A lookup failure is sorted like any call, so a program that has gone away already
        // reports Unreachable here.
        if (FAILED(hr))
            return resultOf(hr);
        ids_.emplace(name, id);
    }

    // Invoke takes the arguments last one first.
    std::vector<VARIANT> backwards(args.rbegin(), args.rend());
    // backwards is a shallow copy sharing the strings args owns, so only args is cleared. For
    // Range("a2", "c3"), rgvarg is {"c3", "a2"}. Invoke rejects a property put whose value
    // argument is not named DISPID_PROPERTYPUT.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = backwards.empty() ? nullptr : backwards.data();
    params.cArgs = static_cast<UINT>(backwards.size());
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT returned;
    VariantInit(&returned);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &returned,
                                      &exception, &argumentError);
    // The exception strings belong to the caller. They are filled in first if deferred, then freed
    // unread.
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    AutomationResult outcome = resultOf(hr);
    // A call expected to give an object counts as Failed when it gives none, so no empty result is
    // kept.
    if (outcome == AutomationResult::Done && result) {
        if (returned.vt == VT_DISPATCH && returned.pdispVal) {
            result->reset(returned.pdispVal);  // the reference the call gave
            returned.vt = VT_EMPTY;
        } else {
            outcome = AutomationResult::Failed;
        }
    }
    VariantClear(&returned);
    return outcome;
}

AutomationResult ComSpreadsheetAutomation::showApplication() {
    Arguments args;
    VARIANT visible;
    VariantInit(&visible);
    visible.vt = VT_BOOL;
    visible.boolVal = VARIANT_TRUE;
    args.values.push_back(visible);
    return invoke(application_.get(), L"Visible", DISPATCH_PROPERTYPUT, args.values);
}

// The Workbooks collection is released on return, and a failure getting it is passed on unchanged.
AutomationResult ComSpreadsheetAutomation::addWorkbook() {
    std::vector<VARIANT> none;
    DispatchRef workbooks;
    const AutomationResult got =
        invoke(application_.get(), L"Workbooks", DISPATCH_PROPERTYGET, none, &workbooks);
    if (got != AutomationResult::Done)
        return got;
    // The template argument is left out.
    return invoke(workbooks.get(), L"Add", DISPATCH_METHOD, none, &workbook_);
}

// Sheets comes from the application; workbook_ only guards that Add succeeded first.
AutomationResult ComSpreadsheetAutomation::takeFirstSheet() {
    if (!workbook_)
        return AutomationResult::Failed;
    std::vector<VARIANT> none;
    DispatchRef sheets;
    const AutomationResult got =
        invoke(application_.get(), L"Sheets", DISPATCH_PROPERTYGET, none, &sheets);
    if (got != AutomationResult::Done)
        return got;
    Arguments args;
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I4;
    first.lVal = 1;
    args.values.push_back(first);
    return invoke(sheets.get(), L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, args.values,
                  &sheet_);
}

AutomationResult ComSpreadsheetAutomation::takeRange(const std::string& first,
                                                     const std::string& last) {
    // Released before the check, so after a failed call later writes fail instead of landing in
    // old cells.
    range_.reset();
    if (!sheet_)
        return AutomationResult::Failed;
    Arguments args;
    args.values.push_back(textVariant(first));
    args.values.push_back(textVariant(last));
    return invoke(sheet_.get(), L"Range", DISPATCH_METHOD | DISPATCH_PROPERTYGET, args.values,
                  &range_);
}

AutomationResult ComSpreadsheetAutomation::setRangeText(const std::string& text) {
    if (!range_)
        return AutomationResult::Failed;
    Arguments args;
    args.values.push_back(textVariant(text));
    return invoke(range_.get(), L"Value", DISPATCH_PROPERTYPUT, args.values);
}

// Rows {{"a","b","c"},{"d","e","f"}} make a 2 by 3 array, and "f" goes to index {2, 3}.
AutomationResult ComSpreadsheetAutomation::setRangeTexts(const TextRows& rows) {
    if (!range_ || rows.empty() || rows.front().empty())
        return AutomationResult::Failed;
    // Rows by columns, both counted from 1, as the program gives and takes a range's values.
    SAFEARRAYBOUND bounds[2];
    bounds[0].cElements = static_cast<ULONG>(rows.size());
    bounds[0].lLbound = 1;
    bounds[1].cElements = static_cast<ULONG>(rows.front().size());
    bounds[1].lLbound = 1;
    Arguments args;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_VARIANT;
    value.parray = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!value.parray)
        return AutomationResult::Failed;
    args.values.push_back(value);  // cleared (with its elements) when the call is over
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first row fixes the column count. A longer row is cut to it, and cells a shorter row
        // lacks stay empty VARIANTs.
        for (std::size_t c = 0; c < rows[r].size() && c < bounds[1].cElements; ++c) {
            VARIANT cell = textVariant(rows[r][c]);
            LONG index[2] = {static_cast<LONG>(r + 1), static_cast<LONG>(c + 1)};
            // SafeArrayPutElement stores its own copy, so cell is freed either way.
            const HRESULT put = SafeArrayPutElement(value.parray, index, &cell);
            VariantClear(&cell);
            if (FAILED(put))
                return AutomationResult::Failed;
        }
    }
    return invoke(range_.get(), L"Value", DISPATCH_PROPERTYPUT, args.values);
}

AutomationResult ComSpreadsheetAutomation::autofitRange() {
    std::vector<VARIANT> none;
    return invoke(range_.get(), L"AutoFit", DISPATCH_METHOD, none);
}

// This apartment covers the lookup and creation. The returned object joins with its own apartment_
// before this one goes, so COM stays initialized.
std::unique_ptr<ComSpreadsheetAutomation> startSpreadsheetProgram(
    const std::vector<std::wstring>& progIds) {
    const ComApartment apartment;
    for (const std::wstring& progId : progIds) {
        CLSID clsid;
        // An unregistered ProgID is skipped, as is a program that will not start.
        if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)))
            continue;
        IDispatch* application = nullptr;
        const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                            reinterpret_cast<void**>(&application));
        if (SUCCEEDED(hr) && application)
            return std::make_unique<ComSpreadsheetAutomation>(application);
    }
    return nullptr;
}

}  // namespace ledgerleaf

#endif  // _WIN32
