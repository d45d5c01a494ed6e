#include "application.h"

#include <QApplication>
#include <chrono>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>

#include "app/builtin_texts.h"
#include "app/document_setup.h"
#include "app/option_texture.h"
#include "app/settings_file.h"
#include "format/image_reader.h"
#include "autosave_controller.h"
#include "dialogs.h"
#include "document_controller.h"
#include "draw/brush_list_file.h"
#include "draw/default_brushes.h"
#include "draw/freetype_glyph_source.h"
#include "draw/text_render.h"
#include "canvas_widget.h"
#include "input/text_placing.h"
#include "main_window.h"

namespace nibora::ui {

Application::Application() : Application(Options{}) {}

Application::Application(Options options) : options_(std::move(options)), dialogs_(std::make_unique<Dialogs>()) {
    dialogs_->UseTexts(&texts_);
}

Application::~Application() {
    autosave_.reset();
    window_.reset();
    Finish();
}

void Application::SetDialogs(std::unique_ptr<Dialogs> dialogs) {
    dialogs_ = std::move(dialogs);
    dialogs_->UseTexts(&texts_);
}

std::filesystem::path Application::ConfigFile(const char* name) const { return ConfigFilePath(paths_, name); }

QString Application::Text(int id) const {
    // A text the language file translates as a whole item; lists are looked up by their
    // users segment by segment.
    for (const TextPlace& place : BuiltinTextPlaces()) {
        if (place.textId == id && place.segments == 0) {
            return QString::fromStdString(texts_.Text(place.section, place.firstItem, id));
        }
    }
    return QString::fromUtf8(BuiltinText(id).data(), static_cast<int>(BuiltinText(id).size()));
}

void Application::ShowError(int textId) {
    dialogs_->Error(window_.get(), QString::fromStdString(texts_.ErrorText(textId)));
}

int Application::AskQuestion(int textId, bool withCancel) {
    return dialogs_->Question(window_.get(), QString::fromStdString(texts_.QuestionText(textId)), withCancel);
}

void Application::ChooseLanguage(const std::string& code) {
    settings_.env.lang = code;
    if (code.empty()) {
        texts_.Clear();
        languageFile.clear();
    } else {
        languageFile = LoadLanguage(texts_, code, "", paths_.dataDirs);
    }
}

void Application::LoadLists() {
    // Brush tips and textures come from the data folders, decoded by the image readers.
    const std::filesystem::path brushDir = FindDataPath(paths_, "brush");
    const std::filesystem::path textureDir = FindDataPath(paths_, "texture");
    brushes_.Images().SetFolders(brushDir.empty() ? std::string("brush") : brushDir.string(),
                                 textureDir.empty() ? std::string("texture") : textureDir.string());
    brushes_.Images().SetLoader([](const std::string& path, RgbImage& out, bool& hasAlpha) {
        LoadedImage loaded;
        if (loadImage(path, loaded) != ReadResult::Ok) return false;
        out = std::move(loaded.image);
        hasAlpha = loaded.hasAlpha;
        return true;
    });
    LoadBrushListOrDefaults(ConfigFile("brush.dat"), brushes_);
    gradations_.Read(ConfigFile("grad.dat"));
    LoadKeys(ConfigFile("key.dat"), keys_);
}

void Application::SaveLists() {
    PrepareConfigDir(paths_);
    WriteBrushList(ConfigFile("brush.dat"), brushes_);
    gradations_.WriteIfModified(ConfigFile("grad.dat"));
    if (keys_.Modified()) SaveKeys(ConfigFile("key.dat"), keys_);
}

bool Application::StartUp(const QStringList& arguments) {
    const PathEnvironment env = ReadPathEnvironment();
    const std::filesystem::path exe = QCoreApplication::applicationFilePath().toStdString();
    paths_ = ResolveAppPaths(exe, env);
    if (!options_.configDir.empty()) paths_.configDir = options_.configDir;
    if (!options_.dataDir.empty()) paths_.dataDirs.insert(paths_.dataDirs.begin(), options_.dataDir);

    ReadSettings(ConfigFile("config.ini"), settings_, layout_);
    tempDir_ = ChooseTempDir(SystemTempRoot(env));

    const std::string system = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toStdString();
    languageFile = LoadLanguage(texts_, settings_.env.lang, system, paths_.dataDirs);

    LoadLists();

    glyphs_ = std::make_unique<FreeTypeGlyphSource>();
    fonts_ = glyphs_->ListFonts();
    textTool_.glyphs = glyphs_.get();
    textTool_.settings = &settings_.text;
    ResolveTextFace(settings_.text, fonts_, *glyphs_);

    // One generator for the drawing engine, seeded from the clock at start-up.
    const auto seed = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    if (!StartSession(state_, view_, settings_, TempDir(), seed)) return false;
    LoadOptionTexture(state_, paths_, settings_.env.texSel);

    window_ = std::make_unique<MainWindow>(*this);
    DocumentController::InitDocument(*this);
    window_->PlaceFromLayout();
    if (options_.showWindow) window_->ShowFromLayout();

    // A drawing left by a run that ended without closing is offered first; a recovered
    // drawing is not dropped for the file named on the command line without asking.
    autosave_ = std::make_unique<AutosaveController>(*this);
    if (!tempDir_.recovery.empty()) autosave_->OfferRecovery(tempDir_.recovery);
    autosave_->Start();

    // A path on the command line (the whole argument text) is opened once the window is up.
    QStringList rest = arguments.mid(1);
    if (!rest.isEmpty() && window_->ModifiedCheck()) window_->OpenFlow(rest.join(QLatin1Char(' ')), false);
    return true;
}

void Application::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (window_) window_->StoreLayout();
    if (textTool_.placing) {
        ToolEnv env = window_->Canvas()->Env();
        FinishTextPlacing(env, false);
    }
    KeepSessionSettings(state_, settings_);
    PrepareConfigDir(paths_);
    WriteSettings(ConfigFile("config.ini"), settings_, layout_);
    SaveLists();
    DocumentController::ClearHistory(*this);
}

void Application::Finish() {
    if (!tempDir_.dir.empty() && tempDir_.ready) RemoveTempDir(tempDir_.dir);
    tempDir_.dir.clear();
}

}  // namespace nibora::ui
