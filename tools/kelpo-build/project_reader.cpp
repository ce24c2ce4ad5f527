// Reading a project file into a BuildInput: the settings groups (in
// settings_reader), then one reader per top-level input key.
#include "tools/kelpo-build/project_reader.h"

#include <algorithm>

#include "host/data/movie_check.h"
#include "platform/files.h"
#include "tools/kelpo-build/folder_archive.h"
#include "tools/kelpo-build/icon_file.h"
#include "tools/kelpo-build/input_files.h"
#include "tools/kelpo-build/menu_reader.h"
#include "tools/kelpo-build/project_error.h"
#include "tools/kelpo-build/script_images.h"
#include "tools/kelpo-build/settings_reader.h"

namespace kelpo::build {

namespace {

// Bundles references to the top-level fields, the project folder and the input being filled, so
// each reader takes one argument. It refers to ReadProjectText's locals and lives only within that
// call.
struct Project {
    ObjectFields& fields;
    const std::string& folder;
    BuildInput& input;
};

// Changes only ASCII letters and leaves other bytes as they are; CheckedName admits only ASCII
// anyway.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Names compare through their uppercase forms, matching the uppercase form in which script and
// menu resource names are stored.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    return AsciiUpper(a) == AsciiUpper(b);
}

// A resource or file name chosen by the project: letters, digits, '_', '-'
// and '.', so that it is stored uppercase without surprises and extracts as
// a plain file name.
std::string CheckedName(const std::string& name, const std::string& path) {
    if (name.empty()) throw ProjectError(path, "a name may not be empty");
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
        if (!allowed)
            throw ProjectError(path,
                               "the name \"" + name + "\" may use only letters, digits, _ - and .");
    }
    // After the character test only "." and ".." are left to refuse, since as extracted file names
    // they would mean the current or parent folder.
    if (name == "." || name == "..")
        throw ProjectError(path, "the name \"" + name + "\" is not allowed");
    return name;
}

// The value must be non-empty text naming a file relative to the project folder. A read failure is
// reported by ReadInputFile at path.
std::vector<uint8_t> ReadNamedFile(const Json& value, const std::string& path,
                                   const std::string& folder) {
    std::string file = ReadText(value, path);
    if (file.empty()) throw ProjectError(path, "expected a file name");
    return ReadInputFile(path, ResolveInputPath(folder, file));
}

// An absent key leaves the file not present; a present key is read through Take, the same call the
// other readers use for keys they consume.
void ReadOptionalFile(Project& p, const char* key, OptionalFile& out) {
    if (const Json* value = p.fields.Take(key)) {
        out.present = true;
        out.content = ReadNamedFile(*value, p.fields.PathOf(key), p.folder);
    }
}

// Movies and plug-in files: embedded entries carry their bytes under their
// bare file names (which must differ); the others keep the path as written,
// relative to the executable's folder.
// An embedded movie must be a movie; one that is damaged further in is
// packed, with a warning.
void CheckEmbeddedMovie(const MovieListEntry& entry, const std::string& path,
                        const std::string& file, std::vector<std::string>& warnings) {
    // NotAMovie stops the build, while Damaged only adds a warning and the movie is still packed.
    MovieCheck check = CheckMovie(entry.content.data(), entry.content.size());
    if (check.verdict == MovieVerdict::NotAMovie) throw ProjectError(path, file + ": " + check.problem);
    if (check.verdict == MovieVerdict::Damaged)
        warnings.push_back(path + ": " + file + ": damaged movie, " + check.problem);
}

// An absent list is allowed, and each element must be non-empty text. Embedded entries are read
// now and renamed to their bare file name. Linked entries keep the path as written, with '/'
// turned into '\\'.
void ReadMovieFiles(ObjectFields& movies, const char* key, uint32_t kind, bool embed,
                    const std::string& folder, std::vector<MovieListEntry>& entries,
                    std::vector<std::string>& warnings) {
    const Json* list = movies.Take(key);
    if (list == nullptr) return;
    std::string listPath = movies.PathOf(key);
    if (!list->is_array()) throw ProjectError(listPath, "expected an array of file names");
    for (size_t i = 0; i < list->size(); ++i) {
        std::string path = ElementPath(listPath, i);
        std::string file = ReadText((*list)[i], path);
        if (file.empty()) throw ProjectError(path, "expected a file name");
        MovieListEntry entry{kind, file, {}};
        if (embed) {
            entry.content = ReadInputFile(path, ResolveInputPath(folder, file));
            entry.name = BareFileName(file);
            if (kind == kMovieEntryMovie) CheckEmbeddedMovie(entry, path, file, warnings);
            // Names clash only within one kind and without regard to case, so a movie and a
            // plug-in may share a name. The test runs after the file is read and checked, so a
            // missing or non-movie file is reported first.
            for (const MovieListEntry& other : entries)
                if (other.kind == kind && SameNameNoCase(other.name, entry.name))
                    throw ProjectError(path, "a second embedded file named \"" + entry.name + "\"");
        } else {
            std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        }
        entries.push_back(std::move(entry));
    }
}

// embed defaults to true and randomStart to false, and both become movieListFlags. Movies are read
// before plug-ins, so all movie entries come first in the list.
void ReadMovies(Project& p) {
    std::optional<ObjectFields> movies = p.fields.Object("movies");
    if (!movies) return;
    bool embed = true;
    bool randomStart = false;
    movies->Bool("embed", embed);
    movies->Bool("randomStart", randomStart);
    p.input.movieListFlags =
        (embed ? kMovieListEmbedded : 0) | (randomStart ? kMovieListRandomStart : 0);
    ReadMovieFiles(*movies, "files", kMovieEntryMovie, embed, p.folder, p.input.movies,
                   p.input.warnings);
    ReadMovieFiles(*movies, "plugins", kMovieEntryPlugIn, embed, p.folder, p.input.movies,
                   p.input.warnings);
    // Runs after files and plugins were taken, so only other keys inside movies are refused.
    movies->RefuseUnknownKeys();
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           SameNameNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Scripts: ".klc" files are compiled images taken as they are; any other
// file is source compiled now.
void ReadScripts(Project& p) {
    // Keys become uppercase resource names and duplicates are compared after uppercasing, so
    // "Main" and "MAIN" clash.
    std::optional<ObjectFields> scripts = p.fields.Object("scripts");
    if (!scripts) return;
    for (auto member = scripts->json().begin(); member != scripts->json().end(); ++member) {
        std::string path = scripts->PathOf(member.key());
        CompiledScript script{AsciiUpper(CheckedName(member.key(), path)), {}};
        for (const CompiledScript& other : p.input.scripts)
            if (other.name == script.name)
                throw ProjectError(path, "a second script named \"" + script.name + "\"");
        std::string file = ReadText(member.value(), path);
        if (file.empty()) throw ProjectError(path, "expected a file name");
        std::string resolved = ResolveInputPath(p.folder, file);
        // The extension is tested on the text as written, in any case, so "x.KLC" is also taken as
        // a compiled image.
        if (EndsWithNoCase(file, ".klc")) {
            script.image = ReadInputFile(path, resolved);
            if (!IsScriptImage(script.image))
                throw ProjectError(path,
                                   "\"" + resolved + "\" is not a compiled Kelpo Script image");
        } else {
            // The read result is discarded; it only makes a missing file fail with ReadInputFile's
            // message before CompileScriptFile is given the path.
            ReadInputFile(path, resolved);  // a missing file is named as such
            std::string message;
            if (!CompileScriptFile(resolved, script.image, message))
                throw ProjectError(path, resolved + ": " + message);
        }
        p.input.scripts.push_back(std::move(script));
    }
}

void ReadMenus(Project& p) {
    std::optional<ObjectFields> menus = p.fields.Object("menus");
    if (!menus) return;
    for (auto member = menus->json().begin(); member != menus->json().end(); ++member) {
        std::string path = menus->PathOf(member.key());
        // The item tree is read before the duplicate test, so errors inside the items are reported
        // first.
        StoredMenu menu{AsciiUpper(CheckedName(member.key(), path)),
                        ReadMenuItems(member.value(), path)};
        for (const StoredMenu& other : p.input.menus)
            if (other.name == menu.name)
                throw ProjectError(path, "a second menu named \"" + menu.name + "\"");
        p.input.menus.push_back(std::move(menu));
    }
}

void ReadMasks(Project& p) {
    std::optional<ObjectFields> masks = p.fields.Object("masks");
    if (!masks) return;
    for (auto member = masks->json().begin(); member != masks->json().end(); ++member) {
        std::string path = masks->PathOf(member.key());
        // Mask names keep the case as written. Clashes are found without case, the same way
        // CheckMaskName matches the appearance setting.
        ShapeMask mask{CheckedName(member.key(), path),
                       ReadNamedFile(member.value(), path, p.folder)};
        for (const ShapeMask& other : p.input.masks)
            if (SameNameNoCase(other.name, mask.name))
                throw ProjectError(path, "a second mask named \"" + mask.name + "\"");
        p.input.masks.push_back(std::move(mask));
    }
}

// The icons by group id: 128 the application icon, 198 the second icon.
void ReadIcons(Project& p) {
    std::optional<ObjectFields> icons = p.fields.Object("icons");
    if (!icons) return;
    // Only the keys "128" and "198" are taken, so any other key under icons is refused below.
    for (uint16_t id : {uint16_t{128}, uint16_t{198}}) {
        std::string key = std::to_string(id);
        const Json* value = icons->Take(key);
        if (value == nullptr) continue;
        IconInput icon{id, ReadNamedFile(*value, icons->PathOf(key), p.folder)};
        IconResources parts;
        std::string reason;
        // The split here only validates the file: the parts are dropped and the whole .ico is
        // kept, so any first id would do.
        if (!SplitIconFile(icon.icoFile, 1, parts, reason))
            throw ProjectError(icons->PathOf(key), reason);
        p.input.icons.push_back(std::move(icon));
    }
    icons->RefuseUnknownKeys();
}

// Keys match the four DLL names without case. Two keys differing only in case reach the same slot
// and are refused as named twice.
void ReadSupportFiles(Project& p) {
    std::optional<ObjectFields> support = p.fields.Object("support");
    if (!support) return;
    for (auto member = support->json().begin(); member != support->json().end(); ++member) {
        std::string path = support->PathOf(member.key());
        size_t slot = 0;
        while (slot < kSupportFileNames.size() &&
               !SameNameNoCase(member.key(), kSupportFileNames[slot]))
            ++slot;
        if (slot == kSupportFileNames.size())
            throw ProjectError(
                path,
                "unknown support file (expected MSVCRT.DLL, OLEAUT32.DLL, URLMON.DLL or WININET.DLL)");
        // Taken before the duplicate test, so the key counts as read even when the build stops.
        support->Take(member.key());
        if (p.input.support[slot].present)
            throw ProjectError(path, "the support file is named twice");
        p.input.support[slot].present = true;
        p.input.support[slot].content = ReadNamedFile(member.value(), path, p.folder);
    }
}

// The mask a mask-shaped window names must be packaged.
void CheckMaskName(const BuildInput& input) {
    // An empty mask name is an error only for a mask-shaped window. A non-empty name must match a
    // packaged mask, without regard to case, whatever the shape.
    const char* maskName = input.settings.appearance.maskName;
    if (maskName[0] == '\0') {
        if (input.settings.appearance.windowShape == kShapeMask)
            throw ProjectError("/appearance/maskName", "a mask-shaped window needs a mask name");
        return;
    }
    for (const ShapeMask& mask : input.masks)
        if (SameNameNoCase(mask.name, maskName)) return;
    throw ProjectError("/appearance/maskName",
                       "no mask named \"" + std::string(maskName) + "\" in /masks");
}

}  // namespace

BuildInput ReadProjectText(const std::string& jsonText, const std::string& projectFolder,
                           const std::string& defaultProductName) {
    Json document;
    try {
        document = Json::parse(jsonText);
    } catch (const Json::parse_error& error) {
        // nlohmann's text starts with "[json.exception.parse_error.N] ".
        std::string message = error.what();
        // Keeps the text after the first "] ", or the whole message when there is none.
        size_t bracket = message.find("] ");
        throw ProjectError(
            "", "not valid JSON: " +
                    (bracket == std::string::npos ? message : message.substr(bracket + 2)));
    }
    if (!document.is_object()) throw ProjectError("", "the project file must hold a JSON object");
    ObjectFields fields(document, "");
    BuildInput input;
    // Defaults are set before the settings groups are read, so settings the project leaves out
    // keep them.
    input.settings = DefaultSettings(defaultProductName);
    Project project{fields, projectFolder, input};

    ReadSettingsGroups(fields, projectFolder, input.settings);
    ReadMovies(project);
    ReadScripts(project);
    ReadMenus(project);
    ReadMasks(project);
    ReadIcons(project);
    ReadOptionalFile(project, "aboutPicture", input.aboutPicture);
    ReadOptionalFile(project, "player", input.player);
    ReadSupportFiles(project);
    // Read after the settings, so a productName from the project is the default. An explicit
    // "registry" replaces it, and empty text from either source is refused.
    input.registryText = input.settings.version.productName;
    if (const Json* registry = fields.Take("registry"))
        input.registryText = ReadText(*registry, "/registry");
    if (input.registryText.empty())
        throw ProjectError("/registry",
                           "the registry location is empty (give \"registry\" or a product name)");
    if (const Json* folder = fields.Take("additionalFiles")) {
        std::string text = ReadText(*folder, "/additionalFiles");
        if (text.empty()) throw ProjectError("/additionalFiles", "expected a folder name");
        // Set whenever the key is given, even if the folder holds no files.
        input.hasAdditionalFiles = true;
        input.additionalFiles =
            ReadFolderTree("/additionalFiles", ResolveInputPath(projectFolder, text));
    }
    // Every reader above has taken its keys by now, so any top-level key left over is refused.
    fields.RefuseUnknownKeys();
    // Runs last because it needs both the appearance settings and the masks.
    CheckMaskName(input);
    return input;
}

BuildInput ReadProjectFile(const std::string& projectPath) {
    std::vector<uint8_t> bytes;
    // A missing file and an unreadable one give the same message.
    if (!FileExists(projectPath) || !ReadWholeFile(projectPath, bytes))
        throw ProjectError("", "cannot read the project file \"" + projectPath + "\"");
    std::string name = BareFileName(projectPath);
    size_t dot = name.find_last_of('.');
    // The default product name drops the last extension, so "demo.v2.json" gives "demo.v2". A name
    // like ".json", whose only dot is first, is kept whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    std::string folder = FolderOfPath(projectPath);
    return ReadProjectText(std::string(bytes.begin(), bytes.end()), folder, name);
}

}  // namespace kelpo::build
