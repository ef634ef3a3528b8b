#pragma once

#ifdef _WIN32

#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <oaidl.h>

#include "platform/spreadsheet/spreadsheet_automation.h"

namespace ledgerleaf {

// The spreadsheet programs tried in turn: Microsoft Excel, then WPS Office's spreadsheet, whose
// object model takes Excel's names (its ProgID differs between its versions).
inline const std::vector<std::wstring> kSpreadsheetProgIds = {
    L"Excel.Application", L"Ket.Application", L"ET.Application"};

// COM on the calling thread for as long as this lives: joins the single-threaded apartment the
// thread has already (the GUI thread has one), or makes one.
class ComApartment {
  public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool joined_ = false;
};

// One reference to a COM automation object, released when it goes or is replaced.
class DispatchRef {
  public:
    DispatchRef() = default;
    // Takes over the one reference `object` carries.
    explicit DispatchRef(IDispatch* object) : object_(object) {}
    ~DispatchRef() { reset(); }
    DispatchRef(DispatchRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    DispatchRef& operator=(DispatchRef&& other) noexcept;
    DispatchRef(const DispatchRef&) = delete;
    DispatchRef& operator=(const DispatchRef&) = delete;

    void reset(IDispatch* object = nullptr);
    IDispatch* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    IDispatch* object_ = nullptr;
};

// A spreadsheet program driven through IDispatch: every member is looked up by name with
// GetIDsOfNames and called with Invoke, on the objects the earlier calls returned.
//
// The names and the dispatch ids Excel's type library documents for them (the program uses
// the ids GetIDsOfNames gives, never these; they could not be checked against a real Excel
// where this was written):
//   Application.Visible 0x22E, Application.Workbooks 0x23C, Workbooks.Add 0xB5,
//   Application.Sheets 0x1E5, Sheets.Item 0xAA, Worksheet.Range 0xC5, Range.Value 0x06,
//   Range.AutoFit 0xED.
//
// The workbook and the target sheet are kept from the calls that gave them; the Workbooks and
// Sheets collections are given up at once; the current range is given up when the next one is
// taken. All of them, and the application, are released when this object goes; nothing is
// saved, closed or quit. An id is looked up once per name and kept, as each name here belongs to
// one kind of object (the ranges are new objects each time, of one kind).
class ComSpreadsheetAutomation : public SpreadsheetAutomation {
  public:
    // Drives `application`, taking over the one reference it carries.
    explicit ComSpreadsheetAutomation(IDispatch* application);
    ~ComSpreadsheetAutomation() override;

    AutomationResult showApplication() override;
    AutomationResult addWorkbook() override;
    AutomationResult takeFirstSheet() override;
    AutomationResult takeRange(const std::string& first, const std::string& last) override;
    AutomationResult setRangeText(const std::string& text) override;
    AutomationResult setRangeTexts(const TextRows& rows) override;
    AutomationResult autofitRange() override;

  private:
    // Invokes `name` on `object` with `args` (in call order; Invoke wants them backwards); a
    // property put passes its one argument as the new value. `result`, when given, receives the
    // object the call returns (the call fails when it returns no object).
    AutomationResult invoke(IDispatch* object, const wchar_t* name, WORD flags,
                            std::vector<VARIANT>& args, DispatchRef* result = nullptr);

    // Declared first, so COM outlives every reference below.
    ComApartment apartment_;
    DispatchRef application_;
    DispatchRef workbook_;
    DispatchRef sheet_;
    DispatchRef range_;
    std::map<std::wstring, DISPID> ids_;
};

// Starts the first program of `progIds` that is registered and starts (as a local server);
// none when none does.
std::unique_ptr<ComSpreadsheetAutomation> startSpreadsheetProgram(
    const std::vector<std::wstring>& progIds = kSpreadsheetProgIds);

}  // namespace ledgerleaf

#endif  // _WIN32
