// The print-preview view: a window titled "Print preview" that shows the
// pages of a print job (enhanced metafiles drawn for the printer's page) one
// at a time on a grey desk, scaled to fit, with buttons to turn the pages,
// print and close. RunPrintPreview shows it modally over its owner.
#pragma once

#include <windows.h>

#include <vector>

#include "host/framework/window.h"

namespace kelpo::framework {

class PrintPreviewWindow : public Window {
public:
    PrintPreviewWindow(const std::vector<HENHMETAFILE>& pages, SIZE pageSize);
    bool Open(HWND owner);
    bool Closed() const { return closed_; }
    bool PrintAsked() const { return printAsked_; }

    // Buttons, and the page turned to.
    enum : UINT { kPrintButton = 101, kNextButton, kPreviousButton, kCloseButton };
    int Page() const { return page_; }

protected:
    const MessageMap* GetMessageMap() const override;
    void OnFinalDestroy() override { closed_ = true; }

    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    void OnButton(UINT id);

    static const MessageEntry kEntries[];
    static const MessageMap kMap;

private:
    void TurnTo(int page);
    // Where the page is drawn in the client area.
    RECT PaperRect() const;

    const std::vector<HENHMETAFILE>& pages_;
    SIZE pageSize_;
    int page_ = 0;
    bool closed_ = false;
    bool printAsked_ = false;
    HWND label_ = nullptr;
};

// Shows the pages until the window is closed; true when Print was pressed.
bool RunPrintPreview(HWND owner, const std::vector<HENHMETAFILE>& pages, SIZE pageSize);

}  // namespace kelpo::framework
