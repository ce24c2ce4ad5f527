// The "Options" property sheet: five pages (COptDialog and its derived
// classes), each on its dialog template, each reading its group of a copy
// of the project settings when it opens and writing it back when the sheet
// is accepted. Accepting stores the settings in the registry and applies
// them to the main window.
#pragma once

#include <windows.h>
#include <prsht.h>

#include <string>

#include "host/data/project_settings.h"

namespace kelpo {

class CMainFrame;

class COptDialog {
public:
    COptDialog(int templateId, ProjectSettings& settings)
        : settings_(settings), templateId_(templateId) {}
    virtual ~COptDialog() = default;
    COptDialog(const COptDialog&) = delete;
    COptDialog& operator=(const COptDialog&) = delete;

    // `accepted` is set when the sheet ends with OK (the pages are applied).
    PROPSHEETPAGEA Page(bool help, bool* accepted);

protected:
    // The page's controls from the settings, and back.
    virtual void Load() = 0;
    virtual void Store() = 0;
    // WM_COMMAND of a control; true when handled.
    virtual bool OnCommand(UINT, UINT) { return false; }
    // Other messages; true (with `result`) when handled.
    virtual bool OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

    HWND Handle() const { return hwnd_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    bool Checked(int id) const { return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }
    void Check(int id, bool on) { CheckDlgButton(hwnd_, id, on ? BST_CHECKED : BST_UNCHECKED); }
    void CheckFlag(int id, uint32_t word, uint32_t flag) { Check(id, (word & flag) != 0); }
    void StoreFlag(int id, uint32_t& word, uint32_t flag) {
        word = Checked(id) ? word | flag : word & ~flag;
    }
    std::string Text(int id) const;
    int Number(int id) const { return static_cast<int>(GetDlgItemInt(hwnd_, id, nullptr, FALSE)); }

    ProjectSettings& settings_;

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int templateId_;
    HWND hwnd_ = nullptr;
    bool* accepted_ = nullptr;
};

// Shows the sheet for the main frame; true when it was accepted.
bool ShowOptionSheet(CMainFrame& frame);

}  // namespace kelpo
