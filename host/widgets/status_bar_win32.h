// CMyStatusBar: the main frame's status bar, which paints itself. Pane 0 is
// always the text pane "Ready"; further panes are plain texts or keyboard
// indicators. Each pane can carry a 16 by 16 icon, lose its text or its
// border; pane 0 can show a progress bar. The bar is created hidden at the
// bottom of the main frame and lives as long as the frame; the StatusBar
// script object drives it through the process-wide instance.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/framework/window.h"

namespace kelpo {

constexpr UINT kReadyPaneId = 46936;
constexpr UINT kFirstTextPaneId = 46937;
constexpr UINT kFirstIndicatorId = 59136;  // EXT, CAPS, NUM, SCRL, OVR, REC, KANA

class CMyStatusBar : public framework::Window {
public:
    struct Pane {
        UINT id = 0;
        std::string text;
        int width = 0;  // 0: as wide as the text needs (pane 0 takes the rest)
        HICON icon = nullptr;
        bool disabled = false;
        bool noBorder = false;
    };

    CMyStatusBar();
    ~CMyStatusBar() override;

    // Creates the bar hidden as a child of `frame` with the given control ID.
    bool CreateBar(HWND frame, UINT id);
    int Height() const;

    // Pane 0 "Ready" and one pane for each name ("EXT", "CAPS", "NUM",
    // "SCRL", "OVR", "REC", "KANA" are keyboard indicators).
    void SetPanes(const std::vector<std::string>& names);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    const Pane& PaneAt(int index) const { return panes_[index]; }
    bool SetPaneText(int index, const std::string& text);
    // Takes ownership of `icon` (null removes the pane's icon).
    bool SetPaneIcon(int index, HICON icon);
    bool SetPaneWidth(int index, int width);
    bool DisablePane(int index, bool disabled);
    bool SetPaneBorder(int index, bool border);

    struct Colors {
        COLORREF background, frame, text, progressBar, progressText;
    };
    Colors& ColorsOf() { return colors_; }
    int Progress() const { return progress_; }
    void SetProgress(int progress);
    void Redraw();

    // The pane rectangles in client coordinates, as the bar paints them.
    std::vector<RECT> PaneRects() const;

protected:
    const framework::MessageMap* GetMessageMap() const override;
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeBar(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);

private:
    static const framework::MessageEntry kEntries[];
    static const framework::MessageMap kMap;

    std::string DisplayText(const Pane& pane) const;
    int TextWidth(const std::string& text) const;

    std::vector<Pane> panes_;
    Colors colors_;
    int progress_ = -1;
    HFONT font_ = nullptr;
    unsigned indicatorState_ = 0;
};

// The main frame's status bar; null before the frame made it.
CMyStatusBar* TheStatusBar();
void SetTheStatusBar(CMyStatusBar* bar);

// Loads a 16 by 16 icon from an icon file; null when it cannot.
HICON LoadSmallIconFile(const std::string& path);

}  // namespace kelpo
