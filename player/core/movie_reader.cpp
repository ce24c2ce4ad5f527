// Header, decompression and the tag loop; shapes and buttons have their own
// readers. Tags are read only while they lie wholly inside the file.
#include "player/core/movie_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "player/core/bit_reader.h"
#include "player/core/bitmap_reader.h"
#include "player/core/button_reader.h"
#include "player/core/clip_action_reader.h"
#include "player/core/edit_text_reader.h"
#include "player/core/record_reader.h"
#include "player/core/shape_reader.h"
#include "player/core/text_reader.h"

namespace kelpo::player {

namespace {

enum TagCode : uint16_t {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kPlaceObject = 4,
    kRemoveObject = 5,
    kDefineBits = 6,
    kDefineButton = 7,
    kJpegTables = 8,
    kSetBackgroundColor = 9,
    kDefineFont = 10,
    kDefineText = 11,
    kDoAction = 12,
    kDefineFontInfo = 13,
    kDefineButtonSound = 17,
    kDefineBitsLossless = 20,
    kDefineBitsJpeg2 = 21,
    kDefineShape2 = 22,
    kDefineButtonCxform = 23,
    kPlaceObject2 = 26,
    kRemoveObject2 = 28,
    kDefineShape3 = 32,
    kDefineText2 = 33,
    kDefineButton2 = 34,
    kDefineBitsJpeg3 = 35,
    kDefineBitsLossless2 = 36,
    kDefineEditText = 37,
    kDefineSprite = 39,
    kFrameLabel = 43,
    kDefineMorphShape = 46,
    kDefineFont2 = 48,
    kExportAssets = 56,
    kDoInitAction = 59,
    kDefineFontInfo2 = 62,
    kScriptLimits = 65,
    kFileAttributes = 69,
    kPlaceObject3 = 70,
    kDefineFont3 = 75,
    kDefineShape4 = 83,
    kDefineMorphShape2 = 84,
};

// The uncompressed file: the 8 header bytes followed by the inflated body,
// as far as zlib could inflate it.
std::vector<uint8_t> Inflate(const uint8_t* bytes, size_t length, uint32_t declared) {
    // The output limit is the declared length, raised to at least the 8 header bytes and capped at
    // kMaxMovieBytes. For example, a declared 1000 gives a limit of 1000, and a declared 3 gives
    // 8, so only the header is kept.
    size_t limit = std::min<size_t>(std::max<uint32_t>(declared, 8), kMaxMovieBytes);
    // The header is copied uncompressed so that offsets into the returned buffer are file offsets.
    // Callers reject inputs shorter than 8 bytes, so these reads stay in range.
    std::vector<uint8_t> out(bytes, bytes + 8);
    z_stream stream{};
    // If zlib cannot start, the result is the header alone.
    if (inflateInit(&stream) != Z_OK) return out;
    stream.next_in = const_cast<Bytef*>(bytes + 8);
    // zlib's input count is a 32-bit uInt, so a longer input is offered only up to UINT32_MAX
    // bytes.
    stream.avail_in = static_cast<uInt>(std::min<size_t>(length - 8, UINT32_MAX));
    uint8_t chunk[16384];
    // Each pass asks for at most one chunk, or less near the limit. With a limit of 72 (8 + 64),
    // the first pass asks for 64 bytes and then stops.
    while (out.size() < limit) {
        stream.next_out = chunk;
        stream.avail_out = static_cast<uInt>(std::min(sizeof chunk, limit - out.size()));
        int status = inflate(&stream, Z_NO_FLUSH);
        size_t produced = static_cast<size_t>(stream.next_out - chunk);
        // Whatever this call produced is kept before the status is checked. A stream that ends or
        // fails partway still yields the bytes inflated up to that point.
        out.insert(out.end(), chunk, chunk + produced);
        if (status != Z_OK || produced == 0) break;
    }
    inflateEnd(&stream);
    return out;
}

// PlaceObject always names a character, a depth and a matrix. Its colour transform is optional and
// is read only if bytes remain before `end`, which is measured on the same body reader as
// `position`.
PlaceOperation ReadPlaceObject(ByteReader& reader, size_t end) {
    PlaceOperation place;
    place.hasCharacter = true;
    place.character = ReadU16(reader);
    place.depth = ReadU16(reader);
    place.hasMatrix = true;
    place.matrix = ReadMatrix(reader);
    if (reader.position < end) {
        place.hasColor = true;
        place.color = ReadColorTransform(reader, false);
    }
    return place;
}

// PlaceObject2 and PlaceObject3 store optional fields in flag order. Every present field must be
// consumed in that order, even when it is dropped, so that the fields after it line up. `flags2`
// exists only in PlaceObject3.
PlaceOperation ReadPlaceObject2(ByteReader& reader, bool third, int version,
                                const MovieBytes& bytes, size_t bodyOffset) {
    PlaceOperation place;
    uint8_t flags = ReadU8(reader);
    uint8_t flags2 = third ? ReadU8(reader) : 0;
    place.depth = ReadU16(reader);
    // PlaceObject3 carries a class name when flags2 bit 0x08 is set, or when bit 0x10 and the
    // character bit are both set. The name is read only to skip past it.
    if (third && ((flags2 & 0x08) || ((flags2 & 0x10) && (flags & 0x02))))
        ReadString(reader);  // class name
    place.move = (flags & 0x01) != 0;
    if (flags & 0x02) {
        place.hasCharacter = true;
        place.character = ReadU16(reader);
    }
    if (flags & 0x04) {
        place.hasMatrix = true;
        place.matrix = ReadMatrix(reader);
    }
    if (flags & 0x08) {
        place.hasColor = true;
        place.color = ReadColorTransform(reader, true);
    }
    if (flags & 0x10) {
        place.hasRatio = true;
        place.ratio = ReadU16(reader);
    }
    if (flags & 0x20) {
        place.hasName = true;
        place.name = ReadString(reader);
    }
    if (flags & 0x40) {
        place.hasClipDepth = true;
        place.clipDepth = ReadU16(reader);
    }
    // These PlaceObject3 fields are read and discarded. They keep the reader aligned for the clip
    // actions that come last.
    if (third) {
        if (flags2 & 0x01) SkipFilterList(reader);
        if (flags2 & 0x02) ReadU8(reader);    // blend mode
        if (flags2 & 0x04) ReadU8(reader);    // bitmap caching
        if (flags2 & 0x20) ReadU8(reader);    // visibility
        if (flags2 & 0x40) ReadRgba(reader);  // background colour
    }
    // Clip actions are read only after every earlier field read cleanly. They receive the shared
    // bytes and the body's file offset so their action blocks can point into the movie.
    if ((flags & 0x80) && !reader.failed)
        place.clipActions = ReadClipActions(reader, version, bytes, bodyOffset);
    return place;
}

// Holds the definition being filled and the shared file bytes that every ActionBlock keeps alive.
// One instance serves the main timeline and all sprites.
struct TagLoop {
    MovieDefinition& movie;
    const MovieBytes& bytes;
};

void ReadTimeline(TagLoop& loop, ByteReader& reader, TimelineDefinition& timeline, bool isSprite,
                  int nesting);

// Reads one tag body into `timeline` (or the dictionary). False at End.
bool ReadTag(TagLoop& loop, uint16_t code, ByteReader& body, size_t bodyOffset,
             TimelineDefinition& timeline, FrameDefinition& frame, bool isSprite, int nesting) {
    MovieDefinition& movie = loop.movie;
    switch (code) {
        case kEnd: return false;
        // The pending frame moves into the timeline and a fresh one starts. Only main-timeline
        // frames count toward framesLoaded.
        case kShowFrame:
            timeline.frames.push_back(std::move(frame));
            frame = FrameDefinition();
            ++timeline.shownFrames;
            if (!isSprite) ++movie.framesLoaded;
            break;
        case kSetBackgroundColor:
            // The colour is masked to 24 bits, and a background set inside a sprite is ignored.
            if (!isSprite) movie.info.background = ReadRgb(body) & 0xFFFFFF;
            break;
        case kFrameLabel: frame.label = ReadString(body); break;
        case kDoAction:
            // The block is the whole tag body, located by its offset in the uncompressed file. The
            // count of operations so far fixes where it runs among this frame's placements.
            frame.actions.push_back(ActionBlock{loop.bytes, bodyOffset, body.length});
            frame.actionPlaces.push_back(frame.operations.size());
            break;
        case kDoInitAction:
            // The first two bytes, a sprite id, are skipped. A body shorter than two bytes fails
            // the read, so no block with a negative length is made.
            ReadU16(body);
            if (!body.failed)
                frame.initActions.push_back(
                    ActionBlock{loop.bytes, bodyOffset + 2, body.length - 2});
            break;
        case kPlaceObject:
        case kPlaceObject2:
        case kPlaceObject3: {
            DisplayOperation op;
            op.place = code == kPlaceObject
                           ? ReadPlaceObject(body, body.length)
                           : ReadPlaceObject2(body, code == kPlaceObject3, movie.info.version,
                                              loop.bytes, bodyOffset);
            // A record cut short still places what it named before the cut.
            if (body.position >= 4 || !body.failed) frame.operations.push_back(op);
            break;
        }
        case kRemoveObject:
        case kRemoveObject2: {
            DisplayOperation op;
            op.remove = true;
            // RemoveObject names a character before the depth, and that id is discarded.
            // RemoveObject2 holds only the depth.
            if (code == kRemoveObject) ReadU16(body);
            op.place.depth = ReadU16(body);
            if (!body.failed) frame.operations.push_back(op);
            break;
        }
        case kDefineShape:
        case kDefineShape2:
        case kDefineShape3:
        case kDefineShape4: {
            uint16_t id = ReadU16(body);
            Character character;
            character.kind = CharacterKind::Shape;
            character.shape = std::make_shared<ShapeDefinition>(ReadShape(body, code));
            // A later definition with the same id replaces the earlier one in the dictionary.
            movie.characters[id] = std::move(character);
            break;
        }
        case kDefineMorphShape:
        case kDefineMorphShape2: {
            uint16_t id = ReadU16(body);
            Character character;
            character.kind = CharacterKind::Morph;
            character.morph = std::make_shared<MorphDefinition>(ReadMorphShape(body, code));
            movie.characters[id] = std::move(character);
            break;
        }
        case kDefineFont:
        case kDefineFont2:
        case kDefineFont3: {
            uint16_t id = ReadU16(body);
            // Fonts are kept apart from characters and stay mutable so that a DefineFontInfo read
            // later can amend them.
            movie.fonts[id] = std::make_shared<FontDefinition>(ReadFont(body, code));
            break;
        }
        case kDefineFontInfo:
        case kDefineFontInfo2: {
            // Font info for an id that is not yet a font is ignored.
            auto found = movie.fonts.find(ReadU16(body));
            if (found != movie.fonts.end()) ReadFontInfo(body, code, *found->second);
            break;
        }
        case kDefineText:
        case kDefineText2: {
            uint16_t id = ReadU16(body);
            Character character;
            character.kind = CharacterKind::Shape;
            // The text is laid out now, into a shape. ReadText is given the movie, whose fonts
            // read so far it can use.
            character.shape = std::make_shared<ShapeDefinition>(ReadText(body, code, movie));
            movie.characters[id] = std::move(character);
            break;
        }
        case kDefineEditText: {
            uint16_t id = ReadU16(body);
            // An edit text whose id cannot be read is dropped.
            if (body.failed) break;
            Character character;
            character.kind = CharacterKind::EditText;
            character.editText = std::make_shared<EditTextDefinition>(ReadEditText(body));
            movie.characters[id] = std::move(character);
            break;
        }
        case kScriptLimits: {
            // Both values are read before the check. Limits in a sprite, or in a short body, leave
            // the player's defaults.
            uint16_t depth = ReadU16(body);
            uint16_t seconds = ReadU16(body);
            if (isSprite || body.failed) break;
            movie.scriptLimits = MovieScriptLimits{true, depth, seconds};
            break;
        }
        case kFileAttributes: {
            uint8_t flags = ReadU8(body);
            if (isSprite || body.failed) break;
            movie.attributes.present = true;
            // The flag bits used here are 0x01 for network use, 0x08 for ActionScript 3 and 0x10
            // for metadata.
            movie.attributes.hasMetadata = (flags & 0x10) != 0;
            movie.attributes.actionScript3 = (flags & 0x08) != 0;
            movie.attributes.useNetwork = (flags & 0x01) != 0;
            break;
        }
        case kJpegTables:
            // Only the first tables count; a picture without them cannot be read.
            if (movie.jpegTables.empty())
                movie.jpegTables.assign(body.bytes, body.bytes + body.length);
            break;
        case kDefineBits:
        case kDefineBitsJpeg2:
        case kDefineBitsJpeg3:
        case kDefineBitsLossless:
        case kDefineBitsLossless2: {
            uint16_t id = ReadU16(body);
            if (body.failed) break;
            // The readers are given the pixels still allowed. A bitmap they return adds its pixel
            // count, while a null bitmap leaves the total unchanged.
            size_t budget = kMaxMoviePixels - movie.bitmapPixels;
            std::shared_ptr<Bitmap> bitmap =
                code == kDefineBitsLossless || code == kDefineBitsLossless2
                    ? ReadLosslessBitmap(body, code == kDefineBitsLossless2, budget)
                    : ReadJpegBitmap(body, code, movie.jpegTables, budget);
            if (!bitmap) break;
            movie.bitmapPixels += bitmap->argb.size();
            movie.bitmaps[id] = std::move(bitmap);
            break;
        }
        case kDefineButton:
        case kDefineButton2: {
            uint16_t id = ReadU16(body);
            Character character;
            character.kind = CharacterKind::Button;
            character.button =
                std::make_shared<ButtonDefinition>(ReadButton(body, code, loop.bytes, bodyOffset));
            movie.characters[id] = std::move(character);
            break;
        }
        // The stored button is const and may be shared. It is therefore copied, recoloured and
        // swapped in, and this applies only when the id names a button.
        case kDefineButtonCxform: {
            // The colour transform of every record of a DefineButton.
            auto found = movie.characters.find(ReadU16(body));
            if (found == movie.characters.end() || !found->second.button) break;
            ColorTransform color = ReadColorTransform(body, false);
            if (body.failed) break;
            auto button = std::make_shared<ButtonDefinition>(*found->second.button);
            for (ButtonRecord& record : button->records) record.color = color;
            found->second.button = std::move(button);
            break;
        }
        case kDefineButtonSound: break;  // sounds are not played
        case kExportAssets: {
            if (isSprite) break;
            uint16_t count = ReadU16(body);
            // The loop stops at the first failed read. Empty names are skipped, and a repeated
            // name maps to its last id while exportNames keeps every pair. The frame recorded is
            // the index of the frame still being read: an export before the first ShowFrame
            // records 0.
            for (uint16_t i = 0; i < count && !body.failed; ++i) {
                uint16_t id = ReadU16(body);
                std::string name = ReadString(body);
                if (body.failed || name.empty()) continue;
                movie.exports[name] = id;
                movie.exportNames.emplace(id, name);
                movie.exportFrames[name] = static_cast<int>(timeline.frames.size());
            }
            break;
        }
        case kDefineSprite: {
            // Sprites hold control tags only; a sprite inside a sprite is ignored.
            if (isSprite || nesting > 0) break;
            // The sprite's tags are read from this same body through a recursive ReadTimeline, so
            // they end at the sprite's End or at the body's end.
            uint16_t id = ReadU16(body);
            auto sprite = std::make_shared<TimelineDefinition>();
            int declared = ReadU16(body);
            ReadTimeline(loop, body, *sprite, true, nesting + 1);
            // The frame count is the largest of 1, the declared count and the frames read. For
            // example, a declared 0 with 3 frames read gives 3.
            sprite->frameCount =
                std::max<int>({1, declared, static_cast<int>(sprite->frames.size())});
            Character character;
            character.kind = CharacterKind::Sprite;
            character.sprite = std::move(sprite);
            movie.characters[id] = std::move(character);
            break;
        }
        default: break;  // tags this player does not use
    }
    return true;
}

void ReadTimeline(TagLoop& loop, ByteReader& reader, TimelineDefinition& timeline, bool isSprite,
                  int nesting) {
    FrameDefinition frame;
    // Body offsets must be file offsets. `base` is where this reader's bytes start in the file,
    // which for a sprite is its body.
    size_t base = static_cast<size_t>(reader.bytes - loop.bytes->data());
    bool ended = false;
    while (Remaining(reader) >= 2) {
        // The header keeps the code in its top 10 bits and the length in its low 6, with 0x3F
        // meaning a 32-bit length follows. For example, 0x0040 is code 1 (ShowFrame) with length
        // 0.
        uint16_t header = ReadU16(reader);
        uint16_t code = header >> 6;
        size_t length = header & 0x3F;
        if (length == 0x3F) {
            if (Remaining(reader) < 4) break;
            length = ReadU32(reader);
        }
        if (length > Remaining(reader)) break;  // a cut tag ends the reading
        ByteReader body = MakeReader(reader.bytes + reader.position, length);
        size_t bodyOffset = base + reader.position;
        // The reader moves past the whole body before dispatch, so the next tag is found however
        // much of the body ReadTag used.
        reader.position += length;
        if (!ReadTag(loop, code, body, bodyOffset, timeline, frame, isSprite, nesting)) {
            ended = true;
            break;
        }
    }
    // What the tags after the last ShowFrame define is a last, unfinished
    // frame: the playhead still enters it (it does not loop back from it).
    bool hasContent =
        !frame.operations.empty() || !frame.actions.empty() || !frame.initActions.empty();
    if (hasContent) {
        timeline.frames.push_back(std::move(frame));
        if (!isSprite && !ended) ++loop.movie.framesLoaded;
    }
    // Only a timeline whose End tag was read is marked complete. A sprite marks its own timeline,
    // and the main timeline also marks the movie.
    timeline.complete = ended;
    if (!isSprite) loop.movie.complete = ended;
}

bool ReadHeaderFields(const uint8_t* bytes, size_t length, MovieInfo& info, size_t& headerEnd) {
    if (length < 8) return false;
    // The signature is 'F' (uncompressed) or 'C' (zlib) followed by "WS". Byte 3 is the version,
    // and bytes 4 to 7 hold the little-endian declared length.
    bool compressed = bytes[0] == 'C';
    if ((bytes[0] != 'F' && !compressed) || bytes[1] != 'W' || bytes[2] != 'S') return false;
    info.compressed = compressed;
    info.version = bytes[3];
    info.fileLength =
        bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    ByteReader reader = MakeReader(bytes, length);
    reader.position = 8;
    TwipsRect rect = ReadRect(reader);
    info.xMin = rect.xMin;
    info.xMax = rect.xMax;
    info.yMin = rect.yMin;
    info.yMax = rect.yMax;
    uint16_t rate = ReadU16(reader);
    // The frame rate is 8.8 fixed point: 0x1800 gives 24.0.
    info.frameRate = rate / 256.0;
    info.frameCount = ReadU16(reader);
    // `headerEnd` is where the first tag starts, after the bit-packed rectangle and the two 16-bit
    // fields.
    headerEnd = reader.position;
    return true;
}

}  // namespace

bool ReadMovieInfo(const uint8_t* bytes, size_t length, MovieInfo& info) {
    if (!bytes || length < 8) return false;
    MovieInfo read;
    size_t headerEnd = 0;
    // For a compressed file, the 8 raw bytes are checked first. Then only 72 bytes are inflated,
    // enough for the rectangle, rate and frame count, and the fields are read from them. `info` is
    // written only on success.
    if (bytes[0] == 'C') {
        if (!ReadHeaderFields(bytes, 8, read, headerEnd)) return false;
        // Only the first bytes of the body are needed for the header fields.
        std::vector<uint8_t> head = Inflate(bytes, length, 8 + 64);
        if (!ReadHeaderFields(head.data(), head.size(), read, headerEnd)) return false;
    } else if (!ReadHeaderFields(bytes, length, read, headerEnd)) {
        return false;
    }
    info = read;
    return true;
}

std::shared_ptr<MovieDefinition> ReadMovie(const uint8_t* bytes, size_t length) {
    MovieInfo probe;
    size_t headerEnd = 0;
    // At most 8 bytes are probed to check the signature and learn the compression and declared
    // length before any copying.
    if (!bytes || !ReadHeaderFields(bytes, std::min<size_t>(length, 8), probe, headerEnd))
        return nullptr;
    auto file = std::make_shared<std::vector<uint8_t>>();
    if (probe.compressed)
        *file = Inflate(bytes, length, probe.fileLength);
    else
        file->assign(bytes, bytes + std::min<size_t>(length, kMaxMovieBytes));

    auto movie = std::make_shared<MovieDefinition>();
    if (!ReadHeaderFields(file->data(), file->size(), movie->info, headerEnd)) return nullptr;
    movie->info.fileLength = probe.fileLength;
    // The movie owns the bytes through a shared pointer, which action blocks also hold, so they
    // outlive the reader.
    movie->bytes = file;
    TagLoop loop{*movie, movie->bytes};
    // Tags are read only when the header fits inside the buffer.
    if (headerEnd <= file->size()) {
        ByteReader reader = MakeReader(file->data() + headerEnd, file->size() - headerEnd);
        ReadTimeline(loop, reader, movie->root, false, 0);
    }
    // The root frame count is the largest of 1, the header's count and the frames read.
    movie->root.frameCount =
        std::max<int>({1, movie->info.frameCount, static_cast<int>(movie->root.frames.size())});
    return movie;
}

}  // namespace kelpo::player
