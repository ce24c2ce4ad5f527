// The control object's lifetime, interface table and the link to the core:
// loading movies, the view matrix, drawing and the core's callbacks.
#include "player/control/player_control.h"

#include <shellapi.h>

#include <new>

#include "player/control/com_enumerators.h"
#include "player/control/gdi_render_sink.h"
#include "player/control/gdiplus_painter.h"
#include "player/control/identifiers.h"
#include "player/control/module.h"
#include "player/control/movie_source.h"
#include "player/control/picture_decoder.h"
#include "player/control/script_prompt.h"
#include "player/control/supersampling.h"
#include "player/control/text_conversion.h"

namespace kelpo::control {

namespace {

// Samples per pixel along each axis where GDI+ leaves edges jagged: fewer
// for large windows, none for very large ones, to keep frames affordable.
int SupersamplingFor(const RECT& bounds) {
    // Width times height is computed in long long so that huge bounds cannot overflow int.
    const long long pixels =
        static_cast<long long>(bounds.right - bounds.left) * (bounds.bottom - bounds.top);
    // For example, 800x600 is 480000 pixels, which gives 3; 1920x1080 is 2073600, which gives 2;
    // 2560x1440 is 3686400, which gives 1, and Render then skips supersampling.
    return pixels <= 600000 ? 3 : pixels <= 2500000 ? 2 : 1;
}

// The user pointer is the control itself, stored as host.user in the constructor.
PlayerControl& ControlOf(void* user) { return *static_cast<PlayerControl*>(user); }

void RaiseFsCommand(void* user, const std::string& command, const std::string& arguments) {
    VARIANT values[2];
    VariantInit(&values[0]);
    VariantInit(&values[1]);
    values[0].vt = VT_BSTR;
    values[0].bstrVal = BstrFromUtf8(command);
    values[1].vt = VT_BSTR;
    values[1].bstrVal = BstrFromUtf8(arguments);
    // The event fires only when both strings were made; the VariantClear calls below release
    // whatever was made in either case.
    if (values[0].bstrVal && values[1].bstrVal)
        ControlOf(user).FireEvent(kEventFsCommand, values, 2);
    VariantClear(&values[0]);
    VariantClear(&values[1]);
}

// The callbacks run inside the core: nothing may unwind through it.
void OnFsCommand(void* user, const std::string& command, const std::string& arguments) {
    try {
        RaiseFsCommand(user, command, arguments);
    } catch (...) {}
}

void OnInvalidate(void* user) { ControlOf(user).Invalidate(); }

void OnTrace(void*, const std::string& text) {
    try {
        // Each trace becomes one debugger line, with a newline appended after the converted text.
        OutputDebugStringW((WideFromUtf8(text) + L"\n").c_str());
    } catch (...) {}
}

// Web and mail addresses open in the user's programs; "_levelN" targets
// load into that level once the core has finished its current step.
void OpenUrl(void* user, const std::string& url, const std::string& target) {
    // The size check makes a bare "_level" fall through to the address handling below. Any longer
    // "_level..." target returns here, whether or not it was queued.
    if (target.compare(0, 6, "_level") == 0 && target.size() > 6) {
        char* end = nullptr;
        long level = strtol(target.c_str() + 6, &end, 10);
        // The whole rest must be a non-negative number: "_level2" queues level 2, while "_level2x"
        // and "_level-1" are dropped.
        if (*end == '\0' && level >= 0)
            ControlOf(user).QueueLoad(static_cast<int>(level), WideFromUtf8(url));
        return;
    }
    std::wstring address = WideFromUtf8(url);
    // Only http, https and mailto addresses, matched case-insensitively, are handed to the shell.
    // Every other scheme is ignored.
    if (_wcsnicmp(address.c_str(), L"http:", 5) == 0 ||
        _wcsnicmp(address.c_str(), L"https:", 6) == 0 ||
        _wcsnicmp(address.c_str(), L"mailto:", 7) == 0)
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OnGetUrl(void* user, const std::string& url, const std::string& target) {
    try {
        OpenUrl(user, url, target);
    } catch (...) {}
}

// A script past its time: the person decides, as for the projector's own scripts.
bool OnScriptTimeout(void*, double seconds) { return AskToStopScript(seconds); }

}  // namespace

HRESULT CreatePlayerControl(REFIID id, void** object) {
    PlayerControl* control = new (std::nothrow) PlayerControl();
    // An allocation failure leaves nothing to release.
    if (!control) return E_OUTOFMEMORY;
    if (!control->valid()) {
        // The Release calls here and after QueryInterface drop the reference the new object starts
        // with. On success the caller's reference is then the only one; on failure the object
        // deletes itself.
        control->Release();
        return E_OUTOFMEMORY;
    }
    HRESULT result = control->QueryInterface(id, object);
    control->Release();
    return result;
}

PlayerControl::PlayerControl()
    : events_(this, kEventsInterfaceId),
      notifications_(this, IID_IPropertyNotifySink),
      window_(*this) {
    // Paired with ObjectDestroyed at the end of the destructor.
    ObjectCreated();
    player::PlayerHost host;
    host.user = this;
    host.fsCommand = OnFsCommand;
    host.invalidate = OnInvalidate;
    host.trace = OnTrace;
    host.getUrl = OnGetUrl;
    host.scriptTimeout = OnScriptTimeout;
    try {
        player_ = player::NewPlayer(host);
    } catch (...) {
        // A core that throws while it is created leaves player_ null rather than letting the
        // exception escape the constructor.
        player_ = nullptr;
    }
    // A control shown before the host sizes it gets the default movie size.
    extent_.cx = MulDiv(550, 2540, 96);
    extent_.cy = MulDiv(400, 2540, 96);
}

PlayerControl::~PlayerControl() {
    // The window goes first so that no more messages reach the control, then the event
    // connections, then the host interfaces; the core is freed last.
    window_.Destroy();
    events_.DisconnectAll();
    notifications_.DisconnectAll();
    if (viewAdvise_) viewAdvise_->Release();
    if (oleAdvise_) oleAdvise_->Release();
    if (inPlaceSite_) inPlaceSite_->Release();
    if (site_) site_->Release();
    if (player_) player::FreePlayer(player_);
    ObjectDestroyed();
}

HRESULT PlayerControl::QueryInterface(REFIID id, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Each requested interface maps to one fixed base cast, so repeated queries for the same IID
    // return the same pointer.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IOleObject))
        *object = static_cast<IOleObject*>(this);
    else if (IsEqualIID(id, IID_IOleInPlaceObject) || IsEqualIID(id, IID_IOleWindow))
        *object = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(id, IID_IOleInPlaceActiveObject))
        *object = static_cast<IOleInPlaceActiveObject*>(this);
    else if (IsEqualIID(id, IID_IOleControl))
        *object = static_cast<IOleControl*>(this);
    else if (IsEqualIID(id, IID_IViewObject) || IsEqualIID(id, IID_IViewObject2))
        *object = static_cast<IViewObject2*>(this);
    else if (IsEqualIID(id, IID_IPersistStreamInit) || IsEqualIID(id, IID_IPersist))
        *object = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(id, IID_IDispatch))
        *object = static_cast<IDispatch*>(this);
    else if (IsEqualIID(id, IID_IConnectionPointContainer))
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(id, IID_IProvideClassInfo) || IsEqualIID(id, IID_IProvideClassInfo2))
        *object = static_cast<IProvideClassInfo2*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG PlayerControl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG PlayerControl::Release() {
    LONG left = InterlockedDecrement(&refs_);
    // The returned count comes from the local, because the object may already be deleted.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT PlayerControl::LoadFromUrl(int level, const std::wstring& url) {
    if (level < 0) return E_INVALIDARG;
    // An empty URL means unload: level 0 also forgets the movie name, while other levels are only
    // emptied in the core.
    if (url.empty()) {
        if (level == 0) {
            Unload();
            settings_.movie.clear();
        } else {
            player::UnloadLevel(player_, level);
        }
        Invalidate();
        return S_OK;
    }
    std::vector<uint8_t> bytes;
    if (!ReadMovieSource(url, settings_.base, bytes)) return E_FAIL;
    // Paired with the Release just before returning, so the control outlives any callback that
    // drops the host's last reference.
    AddRef();  // the core's callbacks may release the control
    HRESULT result = S_OK;
    if (LooksLikeMovie(bytes)) {
        // The name changes before the movie runs: its events may load
        // another movie, whose name must then stay.
        std::wstring previous = settings_.movie;
        // Each movie load takes a new generation. If the movie's events start another load during
        // LoadMovieBytes, the counter moves on (for example from 5 to 6), and this outer call then
        // leaves the settings and frame rate to that newer load.
        unsigned generation = ++loadGeneration_;
        if (level == 0) {
            settings_.movie = url;
            SetReadyState(0);
            player::ZoomView(view_, 0);
            player::SetFlashVars(
                player_, Utf8FromWide(settings_.flashVars.data(), settings_.flashVars.size()));
        }
        if (!player::LoadMovieBytes(player_, level, bytes.data(), bytes.size())) {
            result = E_FAIL;
            // The previous name is restored only if no nested load has already replaced it.
            if (level == 0 && settings_.movie == url) settings_.movie = previous;
        } else if (level == 0 && generation == loadGeneration_) {
            // (A load started by the movie's own events has set these up.)
            ApplySettingsToMovie();
            window_.SetFrameRate(player::GetMovieInfo(player_).frameRate);
        }
        if (level == 0) {
            // Ready state 4 is reported even after a failed load, but the 100 percent progress
            // event follows only a success.
            SetReadyState(4);
            if (SUCCEEDED(result)) {
                VARIANT percent;
                VariantInit(&percent);
                percent.vt = VT_I4;
                percent.lVal = 100;
                FireEvent(kEventProgress, &percent, 1);
            }
        }
    } else {
        // Bytes that are not a movie are decoded as a picture and placed in the level instead.
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!DecodePicture(bytes, pixels, width, height) ||
            !player::LoadPicture(player_, level, std::move(pixels), width, height))
            result = E_FAIL;
    }
    Invalidate();
    Release();
    return result;
}

void PlayerControl::Unload() {
    player::UnloadLevel(player_, 0);
    window_.SetFrameRate(0);
    player::ZoomView(view_, 0);
}

void PlayerControl::QueueLoad(int level, const std::wstring& url) {
    try {
        pendingLoads_.emplace_back(level, url);
    } catch (...) {}
    window_.PostPendingWork();
}

void PlayerControl::RunPendingLoads() {
    AddRef();
    // The front entry is removed before it loads, so loads queued during that load are appended
    // and handled in this same loop. The AddRef keeps the control alive throughout.
    while (!pendingLoads_.empty()) {
        std::pair<int, std::wstring> load = std::move(pendingLoads_.front());
        pendingLoads_.erase(pendingLoads_.begin());
        LoadFromUrl(load.first, load.second);
    }
    Release();
}

void PlayerControl::ApplySettingsToMovie() {
    player::SetLoop(player_, settings_.loop);
    if (settings_.playing)
        player::Play(player_);
    else
        player::StopPlay(player_);
}

void PlayerControl::SetReadyState(long state) {
    // Repeated states raise nothing. While events are frozen, the property-change notice is
    // withheld as well as the event.
    if (readyState_ == state) return;
    readyState_ = state;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = state;
    FireEvent(kEventReadyStateChange, &value, 1);
    if (eventFreezes_ == 0) notifications_.NotifyChanged(DISPID_READYSTATE);
}

player::Matrix PlayerControl::ViewMatrix(const RECT& bounds) const {
    player::ViewState view = view_;
    view.scaleMode = settings_.scaleMode;
    view.align = settings_.alignMode;
    // The core fits the movie to the width and height alone; the bounds origin is added
    // afterwards.
    player::Matrix m = player::ViewMatrix(player::GetMovieInfo(player_), bounds.right - bounds.left,
                                          bounds.bottom - bounds.top, view);
    m.tx += bounds.left;
    m.ty += bounds.top;
    return m;
}

void PlayerControl::Render(HDC dc, const RECT& bounds, bool overlay) {
    // Overlays draw over the host's pixels, which a larger bitmap does not hold.
    const int factor = SupersamplingFor(bounds);
    if (!overlay && factor > 1 && player::HasMovie(player_) && !GdiplusSmoothsEdges()) {
        const player::Matrix view = ViewMatrix(bounds);
        // Inside the larger bitmap the view is scaled by the factor and moved to the bitmap's
        // origin. For example, with a factor of 3, left 10 and tx 30, the new tx is (30 - 10) * 3
        // = 60.
        bool drawn = DrawSupersampled(dc, bounds, factor, [&](HDC large, const RECT& area) {
            GdiplusCanvas canvas(large);
            GdiTarget target{large, area, settings_.backgroundColor, false, &canvas};
            player::RenderSink sink = MakeGdiSink(target);
            const double f = factor;
            player::Matrix m{view.a * f,
                             view.b * f,
                             view.c * f,
                             view.d * f,
                             (view.tx - bounds.left) * f,
                             (view.ty - bounds.top) * f};
            player::RenderFrame(player_, m, sink);
        });
        // If supersampling could not draw, rendering falls back to the direct path below.
        if (drawn) return;
    }
    // The clip is narrowed only for this frame; RestoreDC returns the host's clip.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    {
        // Opened after the clip is set, closed before it is restored.
        GdiplusCanvas canvas(dc);
        GdiTarget target{dc, bounds, settings_.backgroundColor, overlay, &canvas};
        player::RenderSink sink = MakeGdiSink(target);
        if (player::HasMovie(player_))
            player::RenderFrame(player_, ViewMatrix(bounds), sink);
        else
            sink.clear(sink.user, 0xFFFFFFFF);
    }
    RestoreDC(dc, saved);
}

void PlayerControl::Invalidate() {
    window_.Invalidate();
    // Only a sink that registered the content aspect is told, and -1 covers the whole content.
    if (viewAdvise_ && (viewAdviseAspects_ & DVASPECT_CONTENT))
        viewAdvise_->OnViewChange(DVASPECT_CONTENT, -1);
}

void PlayerControl::FireEvent(DISPID event, const VARIANT* arguments, UINT count) {
    // Events raised while frozen are dropped, not deferred.
    if (eventFreezes_ > 0) return;
    // Held while firing, because a sink may release the control.
    AddRef();
    events_.Fire(event, arguments, count);
    Release();
}

HRESULT PlayerControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    try {
        return NewConnectionPointEnumerator({&events_, &notifications_}, points);
    } catch (...) {
        *points = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT PlayerControl::FindConnectionPoint(REFIID id, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // Only the two connection points are known. The one returned carries its own added reference
    // for the caller.
    EventConnection* found = IsEqualIID(id, kEventsInterfaceId)        ? &events_
                             : IsEqualIID(id, IID_IPropertyNotifySink) ? &notifications_
                                                                       : nullptr;
    if (!found) return CONNECT_E_NOCONNECTION;
    *point = found;
    found->AddRef();
    return S_OK;
}

}  // namespace kelpo::control
