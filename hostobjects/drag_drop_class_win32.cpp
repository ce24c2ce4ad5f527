// "_DragDrop_": dropping text, files and pictures on the player window, and
// dragging text or a picture out of the movie. The handlers run in the
// option objects' engine with the "_DragDrop_" object as `this`.
#include <windows.h>

#include "host/widgets/drop_target_win32.h"
#include "hostobjects/option_handlers.h"
#include "hostobjects/option_objects.h"
#include "hostobjects/projector_port_win32.h"
#include "medialib/image_objects_win32.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// The name passed as `this` to every handler call.
constexpr char kThis[] = "_DragDrop_";

// The order must match kProperties. From kOnDragEnterText on, it must also match the OptionSlot
// order that SlotOf relies on.
enum Property {
    kEnable,
    kOnDragEnterText,
    kOnDragEnterFiles,
    kOnDragLeave,
    kOnDragOverText,
    kOnDragOverFiles,
    kOnDropText,
    kOnDropFiles,
    kOnDragGetData,
    kOnDragEnterImage,
    kOnDragOverImage,
    kOnDropImage,
};
const MemberRow kProperties[] = {
    {"enable", "Boolean: whether text, files and pictures can be dropped on the player window"},
    {"onDragEnter_Text", "Function: called when a drag offering text enters the window"},
    {"onDragEnter_Files", "Function: called when a drag offering files enters the window"},
    {"onDragLeave", "Function: called when a drag leaves the window"},
    {"onDragOver_Text", "Function: called while a drag offering text moves over the window"},
    {"onDragOver_Files", "Function: called while a drag offering files moves over the window"},
    {"onDropText", "Function: called with the dropped text (String)"},
    {"onDropFiles", "Function: called with the dropped files (Array of paths)"},
    {"onDragGetData",
     "Function: called when a drag starts from the movie; an Image result is dragged as a "
     "picture, anything else as its text"},
    {"onDragEnter_Image", "Function: called when a drag offering a picture enters the window"},
    {"onDragOver_Image", "Function: called while a drag offering a picture moves over the window"},
    {"onDropImage", "Function: called with the dropped picture (Image)"},
};

// The handler slots follow the members' order.
OptionSlot SlotOf(int member) {
    // Example: kOnDropText is 6 and kOnDragEnterText is 1, so it maps to the slot five after
    // DragEnterText. kEnable has no slot, and DragDropProperty never passes it here.
    return static_cast<OptionSlot>(static_cast<int>(OptionSlot::DragEnterText) + member -
                                   kOnDragEnterText);
}

// Handlers called this way get no arguments, and their result is not used.
void Call(OptionSlot slot) { CallOptionHandler(slot, kThis, nullptr); }

// A drag offering several formats fires one handler per format: files first, then text, then
// picture.
void OnEnter(const DragFormats& offered) {
    if (offered.files) Call(OptionSlot::DragEnterFiles);
    if (offered.text) Call(OptionSlot::DragEnterText);
    if (offered.picture) Call(OptionSlot::DragEnterImage);
}
void OnOver(const DragFormats& offered) {
    if (offered.files) Call(OptionSlot::DragOverFiles);
    if (offered.text) Call(OptionSlot::DragOverText);
    if (offered.picture) Call(OptionSlot::DragOverImage);
}
void OnLeave() { Call(OptionSlot::DragLeave); }

bool OnDropText(const std::string& text) {
    // The lambda puts the dropped text in args[1] as an ANSI string before the handler runs. The
    // result is whatever CallOptionHandler reports.
    return CallOptionHandler(OptionSlot::DropText, kThis, [&](ScriptContext* context, Value* args) {
        args[1] = AnsiString(context, text);
        return 1;
    });
}

bool OnDropFiles(const std::vector<std::string>& paths) {
    return CallOptionHandler(OptionSlot::DropFiles, kThis,
                             [&](ScriptContext* context, Value* args) {
                                 // The Array has one element per path, in the order the drop
                                 // target delivered them; an empty list gives an empty Array.
                                 args[1] = NewArray(context, paths.size());
                                 for (size_t i = 0; i < paths.size(); ++i)
                                     ArraySet(context, args[1], AnsiString(context, paths[i]), i);
                                 return 1;
                             });
}

bool OnDropPicture(Dib&& picture) {
    return CallOptionHandler(OptionSlot::DropImage, kThis,
                             [&](ScriptContext* context, Value* args) {
                                 // The picture is moved into the new Image when the lambda builds
                                 // the argument, so `picture` is consumed at that point.
                                 args[1] = NewImageFromDib(context, std::move(picture));
                                 return 1;
                             });
}

// An Image result is dragged as a packed DIB, anything else as its text.
bool OnDragData(DragPayload& payload) {
    return CallOptionHandler(
        OptionSlot::DragGetData, kThis, nullptr, [&](ScriptContext* context, const Value& result) {
            // A result that DibOfImage does not resolve to a DIB falls through to the text branch.
            if (const Dib* dib = DibOfImage(context, result)) {
                payload.format = CF_DIB;
                // The packed DIB is the header bytes followed directly by the pixel bits.
                payload.bytes = DibHeaderBytes(*dib);
                payload.bytes.insert(payload.bytes.end(), dib->bits.begin(), dib->bits.end());
                return;
            }
            // AnsiOfValue caps the text at 1 << 20. The trailing NUL pushed below gives CF_TEXT
            // data its terminator.
            std::string text = AnsiOfValue(context, result, 1 << 20);
            payload.format = CF_TEXT;
            payload.bytes.assign(text.begin(), text.end());
            payload.bytes.push_back(0);
        });
}

int DragDropProperty(ScriptContext* context, NativeClass*, void*, int member, int isSet,
                     Value* io) {
    // Reading gives the drop state for enable, and the stored handler for every other member.
    if (!isSet) {
        *io = member == kEnable ? MakeBoolean(DropTargetEnabled())
                                : OptionHandler(context, SlotOf(member));
        return 1;
    }
    if (member != kEnable) {
        SetOptionHandler(context, SlotOf(member), *io, true);
        return 1;
    }
    // Enabling twice keeps dropping on (the registration stays as it is).
    if (ToBoolean(context, *io)) {
        // DropTargetEnabled already being true means no new registration is made, so a second
        // enable changes nothing.
        if (!DropTargetEnabled()) {
            DisableDropTarget();  // a target left on a window that is gone
            EnableDropTarget(ProjectorPlayerWindow());
        }
    } else {
        // Disabling runs even when dropping is already off.
        DisableDropTarget();
    }
    return 1;
}

const ClassSpec kDragDropClass = {
    .name = "_DragDrop_",
    .text = u"[object DragDrop]",
    .about =
        "Dropping text, files and pictures on the player window and dragging text or a "
        "picture out of the movie",
    .properties = kProperties,
    .property = DragDropProperty,
    .call = CallOptionObject,
    .construct = ConstructOptionObject,
};

}  // namespace

// Defines the class, then installs the drop-target callbacks. Those callbacks run the handlers
// that scripts store through the properties above.
void RegisterDragDropObject(ScriptContext* context) {
    DefineClass(context, kDragDropClass);
    DropHandlers handlers;
    handlers.enter = OnEnter;
    handlers.over = OnOver;
    handlers.leave = OnLeave;
    handlers.dropText = OnDropText;
    handlers.dropFiles = OnDropFiles;
    handlers.dropPicture = OnDropPicture;
    handlers.dragData = OnDragData;
    SetDropHandlers(handlers);
}

}  // namespace kelpo
