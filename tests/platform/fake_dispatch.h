#pragma once

// An in-process stand-in for a spreadsheet program's automation objects (Windows only): an
// IDispatch that knows Excel's member names with their documented dispatch ids, logs every
// GetIDsOfNames and Invoke with its arguments, hands out objects of its own for Workbooks, Add,
// Sheets, Item and Range, and counts references.

#include <functional>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <oaidl.h>

namespace ledgerleaf::test {

// What the fake objects of one program share: the log, the answers, the reference counts.
struct DispatchLog {
    // Every Invoke, as `Range.Value put {"a"|"b" / "c"|"d"}`: the object's kind, the member, how
    // it was called (get, put, call) and its arguments (a text in quotes as it came, a number,
    // true or false, an array as its rows).
    std::vector<std::string> calls;
    // Every name looked up, as "Sheet.Range".
    std::vector<std::string> lookups;
    // The answer to an Invoke logged as the line given; S_OK when none is given.
    std::function<HRESULT(const std::string& call)> answer;
    // False: Invoke and GetIDsOfNames are counted, not logged (for measuring).
    bool keepCalls = true;
    int invokes = 0;
    int lookupCount = 0;
    int alive = 0;  // fake objects not yet released for good
    int addRefs = 0;
    int releases = 0;
};

class FakeDispatch : public IDispatch {
  public:
    enum class Kind { Application, Workbooks, Workbook, Sheets, Sheet, Range };

    // An object with one reference, for the caller.
    FakeDispatch(Kind kind, DispatchLog& log);
    virtual ~FakeDispatch();
    FakeDispatch(const FakeDispatch&) = delete;
    FakeDispatch& operator=(const FakeDispatch&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

  private:
    Kind kind_;
    DispatchLog& log_;
    ULONG references_ = 1;
};

}  // namespace ledgerleaf::test
