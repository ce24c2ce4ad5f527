/*
 * Shows a dialog, either modal through RunModal or modeless through OpenModeless, that hosts a
 * player control playing the form's movie. OnInitDialog sizes the client area to the movie and
 * centres the form on its owner or on the work area. It then creates the player, connects its
 * events, sets FlashVars and Movie, and optionally adds caption dragging and a clip region. The
 * player's FSCommand events either set the return text and close the form, or go to the
 * projector's command bridge. Ending goes through Close, the posted kEndFormMessage and EndNow,
 * which differ for modal and modeless forms.
 */
#include "hostobjects/form_window_win32.h"

#include <vector>

#include "host/data/command_bridge.h"
#include "host/data/movie_info.h"
#include "host/data/project_data.h"
#include "host/data/safe_names.h"
#include "hostobjects/control_dispatch_win32.h"
#include "hostobjects/hosted_player_win32.h"
#include "hostobjects/projector_port_win32.h"
#include "hostobjects/region_file.h"
#include "hostobjects/region_scaling.h"
#include "platform/files.h"

namespace kelpo {

namespace {

// Posted rather than sent, so the form ends later from the message loop and not inside the call
// that asked for it.
constexpr UINT kEndFormMessage = WM_APP + 1;
// A movie whose size cannot be read plays at the player's default size.
constexpr int kDefaultWidth = 550, kDefaultHeight = 400;

// A form's movie is a file as given, or one of the project's files in the
// instance folder.
std::string MoviePath(const std::string& movie) {
    // An empty name or a path that exists is kept as is. Only a bare file name is tried in the
    // instance folder, which is joined by plain concatenation. Any other missing file comes back
    // unchanged, so reading its size fails and the default size is used.
    if (movie.empty() || FileExists(movie)) return movie;
    const std::string& folder = TheProject().instanceFolder;
    if (!folder.empty() && IsBareFileName(movie) && FileExists(folder + movie))
        return folder + movie;
    return movie;
}

}  // namespace

// Lets a press on the movie drag the whole form, as on a caption.
class FormWindow::DragForwarder : public framework::Window {
protected:
    // On a left press, capture is released and the parent is sent a caption press, which starts
    // the system's move loop for the form. Returning 0 keeps the press from reaching the player;
    // every other message goes to the default handling.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN) {
            ReleaseCapture();
            SendMessageA(GetParent(Handle()), WM_NCLBUTTONDOWN, HTCAPTION, 0);
            return 0;
        }
        return Window::DefaultProc(message, wParam, lParam);
    }
};

// Only the end message and WM_DESTROY are handled here; the map has no base map.
const framework::MessageEntry FormWindow::kEntries[] = {
    framework::OnMessage(kEndFormMessage, &FormWindow::OnEndForm),
    framework::OnMessage(WM_DESTROY, &FormWindow::OnDestroy),
};
const framework::MessageMap FormWindow::kMap = framework::MakeMessageMap(nullptr, kEntries);

const framework::MessageMap* FormWindow::GetMessageMap() const { return &kMap; }

// Only stores its arguments; no window exists until RunModal or OpenModeless.
FormWindow::FormWindow(const FormOptions& options, void (*ended)(void* user), void* user)
    : options_(options), ended_(ended), user_(user) {}

FormWindow::~FormWindow() {
    // Cleared first, so nothing run from here on reports to the owner.
    ended_ = nullptr;  // the owner is going: nobody to tell
    if (drag_) drag_->Unsubclass();
    host_.Close();
    if (Handle()) DestroyWindow(Handle());
}

namespace {

// The size is left at zero because OnInitDialog sets the real size. Caption, system menu and modal
// frame are added only when showCaption is set. RunModal asks for a hidden template and
// OpenModeless for a visible one.
framework::DialogTemplate FormTemplate(const FormOptions& options, bool visible) {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
    if (options.showCaption) style |= WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    return framework::DialogTemplate(options.caption, 0, 0, style);
}

}  // namespace

bool FormWindow::RunModal(HWND owner) {
    // Set before the window exists, so OnInitDialog and Close already see the mode.
    modal_ = true;
    return DoModal(FormTemplate(options_, false), owner) != -1;
}

bool FormWindow::OpenModeless(HWND owner) {
    modal_ = false;
    return CreateModeless(FormTemplate(options_, true), owner);
}

bool FormWindow::OnInitDialog() {
    HWND hwnd = Handle();
    SetWindowTextA(hwnd, options_.caption.c_str());
    const std::string movie = MoviePath(options_.movie);
    MovieInfo info;
    int width = kDefaultWidth, height = kDefaultHeight;
    // The default size is kept unless the movie's info is read and both sizes are positive. For
    // example, a height of 0 gives 550 by 400.
    if (ReadMovieInfoFromFile(movie, info) && info.width > 0 && info.height > 0)
        width = info.width, height = info.height;

    // The client area is the movie's size; the form opens centred on its owner.
    RECT frame{0, 0, width, height};
    // Grows the rectangle by the borders and caption of the actual styles, so the client area
    // comes out exactly width by height.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    RECT around{};
    HWND owner = GetWindow(hwnd, GW_OWNER);
    // Centres on the owner's window when there is a visible owner, else on the work area. For
    // example, an owner at left 100 that is 800 wide and a form 566 wide gives x = 100 + (800 -
    // 566) / 2 = 217.
    if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &around))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    SetWindowPos(hwnd, nullptr, around.left + (around.right - around.left - w) / 2,
                 around.top + (around.bottom - around.top - h) / 2, w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    RECT client{0, 0, width, height};
    const std::string file = ProjectorPlayerFile();
    // When ProjectorPlayerFile names a file, the control is created from it; otherwise it is
    // created from the registered class.
    HRESULT hr = file.empty()
                     ? host_.CreateFromClsid(hwnd, kShockwaveFlashClass, client, kHostedPlayerId)
                     : host_.CreateFromFile(hwnd, file.c_str(), kShockwaveFlashClass, client,
                                            kHostedPlayerId);
    if (FAILED(hr)) {
        // No player, no form: it ends with no return text.
        PostMessageA(hwnd, kEndFormMessage, 0, 0);
        // The form ends with hasReturn_ unset once the posted message is handled.
        return true;
    }
    // Connected before the movie is set, with this form as the user pointer that OnPlayerEvent
    // casts back.
    host_.ConnectEvents(kShockwaveFlashEvents, OnPlayerEvent, this);
    IDispatch* control = host_.Dispatch();
    // FlashVars are read when the movie loads: they go first.
    if (!options_.flashVars.empty())
        DispatchPut(control, "FlashVars", ControlValue::OfText(WideText(options_.flashVars)));
    DispatchPut(control, "Movie", ControlValue::OfText(WideText(movie)));
    // Without a control window there is no dragging and no focus change.
    if (HWND player = host_.ControlWindow()) {
        if (options_.canDrag) {
            drag_ = std::make_unique<DragForwarder>();
            drag_->Subclass(player);
        }
        SetFocus(player);
    }
    // Runs after SetWindowPos, because ApplyClipRegion reads the final client size.
    if (!options_.clipRegion.empty()) ApplyClipRegion(width, height);
    return false;  // the player has the focus
}

// Reads and parses the region file, then scales it from the movie's size to the client size. It
// then shifts the region from client to window coordinates, which SetWindowRgn uses. For example,
// a client origin at screen (103, 226) in a window at (100, 200) gives an offset of (3, 26). Any
// failure leaves the window unshaped. After SetWindowRgn the system owns the region, so it is not
// deleted here.
void FormWindow::ApplyClipRegion(int movieWidth, int movieHeight) {
    std::string path = RegionFilePath(TheProject().instanceFolder, options_.clipRegion);
    std::vector<uint8_t> file, data, scaled;
    if (path.empty() || !ReadWholeFile(path, file) || !ParseRegionFile(file, data)) return;
    RECT client{};
    GetClientRect(Handle(), &client);
    MovieLayout layout{movieWidth, movieHeight, client.right, client.bottom, 0};
    if (!ScaleRegionData(data, layout, scaled)) return;
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(scaled.size()),
                                  reinterpret_cast<const RGNDATA*>(scaled.data()));
    if (!region) return;
    RECT window{};
    POINT origin{0, 0};
    GetWindowRect(Handle(), &window);
    ClientToScreen(Handle(), &origin);
    OffsetRgn(region, origin.x - window.left, origin.y - window.top);
    SetWindowRgn(Handle(), region, TRUE);
}

void FormWindow::OnPlayerEvent(void* user, DISPID id, DISPPARAMS* params) {
    // Only FSCommand events with at least two arguments are handled.
    if (id != kFSCommandEvent || !params || params->cArgs < 2) return;
    auto* form = static_cast<FormWindow*>(user);
    // Arguments arrive last first: command, then its argument.
    const std::string command = VariantText(params->rgvarg[1]),
                      argument = VariantText(params->rgvarg[0]);
    // The name is matched in any case. inPlayerEvent_ makes Close post the end message instead of
    // ending inside the control's event call.
    if (SameNameIgnoringCase(command, "Kelpo_Ret")) {
        form->returnText_ = argument;
        form->hasReturn_ = true;
        form->inPlayerEvent_ = true;
        form->Close();
        form->inPlayerEvent_ = false;
        return;
    }
    // Any other command goes to the projector's bridge; with no bridge it is dropped.
    if (CommandBridge* bridge = ProjectorCommandBridge())
        ExecuteCommand(*bridge, command, argument);
}

void FormWindow::Close() {
    if (!Handle()) return;
    // A modeless form, or a close from inside a player event, ends through the posted message. A
    // modal form outside an event ends at once.
    if (inPlayerEvent_ || !modal_) {
        PostMessageA(Handle(), kEndFormMessage, 0, 0);
        return;
    }
    EndNow();
}

LRESULT FormWindow::OnEndForm(WPARAM, LPARAM) {
    EndNow();
    return 0;
}

void FormWindow::EndNow() {
    if (!Handle()) return;
    // A modal form ends with IDOK, so RunModal reports success.
    if (modal_) {
        EndDialog(IDOK);
        return;
    }
    // The owner is told only after the window is destroyed, so OnDestroy has already closed the
    // host by then.
    DestroyWindow(Handle());
    if (ended_) ended_(user_);
}

LRESULT FormWindow::OnDestroy(WPARAM, LPARAM) {
    // Unhooks the drag forwarder before closing the host; the destructor does the same steps for a
    // window it destroys itself.
    if (drag_) drag_->Unsubclass();
    host_.Close();
    return 0;
}

}  // namespace kelpo
