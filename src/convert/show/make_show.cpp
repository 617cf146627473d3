#include "convert/show/make_show.h"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "convert/picture/announcement_colours.h"
#include "convert/picture/picture_library.h"
#include "convert/picture/show_picture.h"
#include "convert/show/content_hash.h"
#include "convert/show/dos_names.h"
#include "convert/show/manifest.h"
#include "convert/show/progress.h"
#include "convert/show/show_folder.h"
#include "convert/show/song_maker.h"
#include "convert/show/song_titles.h"
#include "files/folder_lock.h"
#include "files/safe_file.h"
#include "files/shown_name.h"
#include "format/listing/dos_listing.h"
#include "format/listing/show_lists.h"
#include "text/ascii.h"

namespace convert::show {
namespace {

namespace fs = std::filesystem;

// The show stores at most this many picture names.
constexpr std::size_t picture_limit = 99;
// Bumped whenever the maker's pictures or songs come out differently, so
// that a rerun makes them anew.
constexpr const char* maker_version = "1";

enum class Role { picture, song, title, backdrop };

const char* role_name(Role role) {
  switch (role) {
    case Role::picture:
      return "picture";
    case Role::song:
      return "song";
    case Role::title:
      return "title";
    case Role::backdrop:
      return "backdrop";
  }
  return "";
}

struct Job {
  Role role = Role::picture;
  InputFile input;
  std::string made;  // file name in the show folder
  std::string settings;
  std::optional<SourceStamp> stamp;
  const ManifestEntry* unchanged = nullptr;
  SongTexts texts;      // a song's, from the titles file
  bool remade = false;  // made before from this input, which has changed since
  bool ok = false;
  bool existed_before = false;  // a file stood at `made` before this run
  bool by_hand = false;         // `made` was changed since it was made: kept
  std::string write_error;      // the show folder would not take the file
  ManifestEntry entry;
  std::string line;  // the one line that reports it
};

Job job_for(Role role, InputFile input, std::string made, std::string settings) {
  Job job;
  job.role = role;
  job.input = std::move(input);
  job.made = std::move(made);
  job.settings = std::move(settings);
  return job;
}

std::string shown_path(const fs::path& p) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  if (!error) {
    const fs::path relative = p.lexically_relative(here);
    if (!relative.empty() && *relative.begin() != "..") return files::shown_name(relative.string());
  }
  return files::shown_name(p.string());
}

std::string quoted_texts(const ManifestEntry& e) {
  std::string text;
  if (!e.title.empty()) text += " \"" + e.title + "\"";
  if (!e.composer.empty()) text += " by " + e.composer;
  return text;
}

std::string made_line(const Job& job, bool kept) {
  const ManifestEntry& e = job.entry;
  std::string line = (kept ? "kept " : "made ") + e.made;
  if (!job.input.path.empty()) line += " from " + shown_path(job.input.path);
  if (job.by_hand)
    return line +
           ": it was changed after tambrix-make made it, so it is not made again (remove it to have it made anew)";
  if (job.role == Role::song) {
    line += ": " + Progress::clock_text(e.seconds) + quoted_texts(e);
    if (!e.note.empty()) line += "; " + e.note;
  } else if (!e.note.empty()) {
    line += " (" + e.note + ")";
  }
  return line + (kept ? ", unchanged" : "");
}

void fill_entry(Job& job, std::uintmax_t made_size, std::string made_hash) {
  job.entry.role = role_name(job.role);
  job.entry.made = job.made;
  job.entry.source = job.input.path.string();
  job.entry.settings = job.settings;
  job.entry.made_size = made_size;
  job.entry.made_hash = std::move(made_hash);
  if (job.stamp) {
    job.entry.source_size = job.stamp->size;
    job.entry.source_time = job.stamp->time;
  }
}

std::string contrast_note(const gif87a::Picture& gif) {
  const std::size_t at = static_cast<std::size_t>(picture::announcement_y) * static_cast<std::size_t>(gif.width) +
                         static_cast<std::size_t>(picture::announcement_x);
  char text[48];
  std::snprintf(text, sizeof text, "announcement contrast %.1f:1",
                picture::announcement_contrast_of(gif.palette, gif.pixels[at]));
  return text;
}

// Converts one input and writes what it makes; never throws.
void run_job(Job& job, const fs::path& show, picture::Fit fit) {
  try {
    std::vector<std::uint8_t> bytes;
    if (job.role == Role::song) {
      MadeSong song = make_song(job.input.path, job.input.kind, job.texts);
      job.entry.seconds = song.seconds;
      job.entry.title = song.title;
      job.entry.composer = song.composer;
      job.entry.note = song.note;
      bytes = std::move(song.cmf);
    } else {
      const gif87a::Picture gif = job.role == Role::title      ? picture::make_title_picture(job.input.path)
                                  : job.role == Role::backdrop ? picture::make_backdrop_picture()
                                                               : picture::make_show_picture(job.input.path, fit);
      if (job.role != Role::title) job.entry.note = contrast_note(gif);
      bytes = gif87a::encode(gif);
      if (bytes.empty()) throw std::runtime_error("the GIF writer refused the picture");
    }
    const std::string_view made(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Not the input's fault: the run stops on it.
    job.write_error = files::write_file(show / job.made, made);
    if (!job.write_error.empty()) {
      job.ok = false;
      job.line = job.write_error;
      return;
    }
    fill_entry(job, bytes.size(), content_hash(made));
    job.ok = true;
    job.line = made_line(job, false);
  } catch (const std::exception& error) {
    job.ok = false;
    job.line = "skipped " + shown_path(job.input.path) + ": " + error.what();
  }
}

bool up_to_date(const ManifestEntry& e, const Job& job, const fs::path& show) {
  if (!job.stamp || e.made != job.made || e.settings != job.settings || e.source_size != job.stamp->size ||
      e.source_time != job.stamp->time)
    return false;
  // Still what the maker wrote; a manifest of before the hashes has only
  // the size to go by.
  if (!e.made_hash.empty()) return file_hash(show / e.made) == e.made_hash;
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(show / e.made, error)) &&
         fs::file_size(show / e.made, error) == e.made_size && !error;
}

// A made file changed since (its hash no longer the one recorded) is the
// user's now: it is kept as it stands, never made over.
bool changed_by_hand(const ManifestEntry& e, const std::string& made, const fs::path& show) {
  if (e.made_hash.empty() || e.made != made) return false;
  const std::optional<std::string> hash = file_hash(show / made);
  return hash && *hash != e.made_hash;
}

std::vector<std::string> read_lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts the inputs in the order the user asked for; reports order lines that
// named nothing.
void put_in_order(const MakeOptions& options, Inputs& inputs, MakeReport& report) {
  if (options.shuffle_seed) {
    shuffle(inputs.pictures, *options.shuffle_seed);
    shuffle(inputs.songs, *options.shuffle_seed);
  } else if (options.order_file) {
    const std::vector<std::string> lines = read_lines(*options.order_file);
    std::set<std::size_t> used;
    for (auto* list : {&inputs.pictures, &inputs.songs})
      for (std::size_t n : order_by_list(*list, *options.order_file, lines)) used.insert(n);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      const std::size_t start = line.find_first_not_of(" \t\r");
      if (start == std::string::npos || line[start] == '#' || used.count(n) != 0) continue;
      report.notes.push_back("the order file names " + line.substr(start) + ", which is not among the inputs");
    }
  }
}

dos_listing::Entry list_entry(const fs::path& show, const std::string& made) {
  dos_listing::Entry e;
  const std::size_t dot = made.rfind('.');
  e.base = made.substr(0, dot);
  e.extension = made.substr(dot + 1);
  std::error_code error;
  e.size = fs::file_size(show / made, error);
  e.time = dos_listing::dos_time_of(show / made);
  return e;
}

void run_jobs(std::vector<Job>& jobs, const MakeOptions& options, const fs::path& show, std::ostream& out,
              bool terminal) {
  Progress progress(out, terminal, jobs.size());
  std::vector<Job*> todo;
  for (Job& job : jobs) {
    if (job.unchanged != nullptr) {
      job.entry = *job.unchanged;
      job.ok = true;
      job.line = made_line(job, true);
      progress.done(job.line);
    } else {
      todo.push_back(&job);
    }
  }
  unsigned workers = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, todo.size()));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    for (std::size_t i; !stop && (i = next++) < todo.size();) {
      Job& job = *todo[i];
      const std::string name = files::shown_name(job.input.path.filename().string());
      progress.begun(name);
      run_job(job, show, options.fit);
      if (!job.write_error.empty()) {
        stop = true;  // a full disk stays full: no other file is begun
        continue;
      }
      progress.done(job.line, name);
    }
    vips_thread_shutdown();
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
  if (workers > 0) work();
  for (std::thread& t : threads) t.join();
  progress.finish();
}

// The previous manifest with this run's names claimed: an input not yet
// made is recorded with no size and time, so it is made again.
Manifest claim(const Manifest& previous, const std::vector<Job>& jobs) {
  Manifest claimed;
  std::set<std::pair<std::string, std::string>> sources;
  for (const Job& job : jobs) {
    ManifestEntry e;
    if (job.unchanged != nullptr) {
      e = *job.unchanged;
    } else {
      e.role = role_name(job.role);
      e.made = job.made;
      e.source = job.input.path.string();
    }
    sources.insert({e.role, e.source});
    claimed.add(e);
  }
  for (const auto& [key, e] : previous.entries())
    if (sources.count({e.role, e.source}) == 0) claimed.add(e);
  ManifestEntry title;
  title.role = role_name(Role::title);
  title.made = "PLAY.IMG";
  claimed.add(title);
  return claimed;
}

// The title picture comes from the picture the user names, else from the
// first picture that could be made.
std::optional<Job> title_job(const MakeOptions& options, const std::vector<Job>& jobs, const Manifest& previous,
                             const fs::path& show, MakeReport& report) {
  std::optional<InputFile> source;
  if (options.title_picture) {
    const fs::path path = fs::absolute(*options.title_picture).lexically_normal();
    if (kind_of(path) == InputKind::picture)
      source = InputFile{path, InputKind::picture};
    else
      report.skipped.push_back({path, "not a picture for the title; the first picture serves"});
  }
  for (const Job& job : jobs)
    if (!source && job.role == Role::picture && job.ok) source = job.input;
  if (!source) return std::nullopt;
  Job title = job_for(Role::title, *source, "PLAY.IMG", maker_version);
  title.stamp = stamp_of(title.input.path);
  const ManifestEntry* e = previous.find(role_name(Role::title), title.input.path.string());
  if (e != nullptr && up_to_date(*e, title, show)) title.unchanged = e;
  if (e != nullptr && title.unchanged == nullptr && changed_by_hand(*e, title.made, show)) {
    title.unchanged = e;
    title.by_hand = true;
  }
  return title;
}

const Job* first_write_failure(const std::vector<Job>& jobs) {
  for (const Job& job : jobs)
    if (!job.write_error.empty()) return &job;
  return nullptr;
}

// A file the show folder would not take stops the run, and the folder is
// put back as it was: the files this run wrote under new names go, the
// manifest is the one of before (or none), and a folder made by this run
// goes again once empty.
void roll_back(MakeReport& report, const std::string& failure, const fs::path& show, const std::vector<Job>& jobs,
               const Manifest& previous, bool folder_made) {
  // A file made again under its old name stays, new: the manifest put back
  // records it as it now is, so that it is not taken for one changed by hand.
  Manifest restored = previous;
  bool remade = false;
  for (const Job& job : jobs) {
    if (!job.ok || job.unchanged != nullptr) continue;
    if (!job.existed_before) {
      ::unlink((show / job.made).c_str());
    } else {
      restored.set_made(job.made, job.entry.made_size, job.entry.made_hash);
      remade = true;
    }
  }
  std::error_code error;
  if (previous.present()) {
    (void)files::write_file(show / Manifest::file_name, remade ? restored.text() : previous.read_text());
  } else {
    fs::remove(show / Manifest::file_name, error);
  }
  if (folder_made) fs::remove(show, error);
  report.made = false;
  report.output_failed = true;
  report.failure = failure + "; the show folder is left as it was before this run";
}

// The lists and the manifest, all three written whole before any of them
// takes its name. Empty, else why not.
std::string write_lists(const fs::path& show, const std::vector<std::pair<const char*, std::string>>& texts) {
  std::vector<files::SafeFile> staged(texts.size());
  std::string error;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!staged[i].create(show / texts[i].first, error) || !staged[i].write(texts[i].second, error)) return error;
  for (files::SafeFile& f : staged)
    if (!f.commit(error)) return error;
  return "";
}

// The names the maker gives: the files the folder holds that are not ours
// stay untouched, so their names are taken before any is given.
void reserve_foreign_names(const fs::path& show, const Manifest& previous, DosNamer& picture_names,
                           DosNamer& song_names) {
  std::set<std::string> ours;
  for (const auto& [key, e] : previous.entries()) ours.insert(text::ascii_upper(e.made));
  for (const std::string& name : foreign_files(show, ours)) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string ext = name.substr(dot + 1);
    if (ext == "GIF") picture_names.reserve(name.substr(0, dot));
    if (ext == "CMF") song_names.reserve(name.substr(0, dot));
  }
}

// A job for every picture and song, each with the settings it is made
// with; a note for each line of the titles file that names no song.
std::vector<Job> plan_jobs(const MakeOptions& options, const Inputs& inputs, const std::optional<TitlesFile>& titles,
                           MakeReport& report) {
  std::vector<Job> jobs;
  const std::string picture_settings =
      std::string(maker_version) + (options.fit == picture::Fit::fill ? " fill" : " whole");
  for (const InputFile& p : inputs.pictures) jobs.push_back(job_for(Role::picture, p, "", picture_settings));
  std::set<std::size_t> titled;
  for (const InputFile& s : inputs.songs) {
    // The texts are part of what the song is made with: a changed title
    // makes it again.
    const TitleLine* line = titles ? titles_for(*titles, s.path) : nullptr;
    const SongTexts texts = line != nullptr ? line->texts : SongTexts{};
    std::string settings = maker_version;
    if (texts.title) settings += " title=" + *texts.title;
    if (texts.composer) settings += " composer=" + *texts.composer;
    jobs.push_back(job_for(Role::song, s, "", settings));
    jobs.back().texts = texts;
    if (line != nullptr) titled.insert(line->number);
  }
  if (titles)
    for (const TitleLine& line : titles->lines)
      if (titled.count(line.number) == 0)
        report.notes.push_back("the titles file names " + line.file + ", which is not among the songs");
  return jobs;
}

// Inputs made before keep their names; the others get new ones. Then each
// job knows whether its file is up to date, changed by hand or made again.
void name_jobs(std::vector<Job>& jobs, const Manifest& previous, const fs::path& show, DosNamer& picture_names,
               DosNamer& song_names) {
  for (Job& job : jobs) {
    job.stamp = stamp_of(job.input.path);
    if (const ManifestEntry* e = previous.find(role_name(job.role), job.input.path.string())) {
      const std::size_t dot = e->made.rfind('.');
      DosNamer& names = job.role == Role::song ? song_names : picture_names;
      const std::string base = e->made.substr(0, dot);
      // A name of its own kind only: a manifest edited by hand cannot have
      // a picture written over the folder's NOTES.TXT.
      const bool own_kind =
          dot != std::string::npos && e->made.substr(dot) == (job.role == Role::song ? ".CMF" : ".GIF");
      if (own_kind && !names.taken(base) && usable_base_name(base)) {
        names.reserve(base);
        job.made = e->made;
      }
    }
  }
  std::error_code error;
  for (Job& job : jobs) {
    if (job.role == Role::picture && job.made.empty())
      job.made = picture_names.name_for(job.input.path, "PICTURE") + ".GIF";
    if (job.role == Role::song && job.made.empty()) job.made = song_names.name_for(job.input.path, "SONG") + ".CMF";
    const ManifestEntry* e = previous.find(role_name(job.role), job.input.path.string());
    if (e != nullptr && up_to_date(*e, job, show)) job.unchanged = e;
    if (e != nullptr && job.unchanged == nullptr && changed_by_hand(*e, job.made, show)) {
      job.unchanged = e;
      job.by_hand = true;
    }
    std::error_code missing;
    job.remade = e != nullptr && job.unchanged == nullptr && fs::is_regular_file(show / e->made, missing);
    job.existed_before = fs::exists(fs::symlink_status(show / job.made, error));
  }
}

// The title picture made (or kept) and added to the jobs, with its line.
// False when the folder would not take it.
bool add_title_job(const MakeOptions& options, std::vector<Job>& jobs, const Manifest& previous, const fs::path& show,
                   std::ostream& out, MakeReport& report) {
  std::optional<Job> title = title_job(options, jobs, previous, show, report);
  if (!title) return true;
  if (title->unchanged != nullptr) {
    title->entry = *title->unchanged;
    title->ok = true;
    title->line = made_line(*title, true);
  } else {
    std::error_code error;
    title->existed_before = fs::exists(fs::symlink_status(show / title->made, error));
    run_job(*title, show, options.fit);
  }
  jobs.push_back(std::move(*title));
  if (first_write_failure(jobs) != nullptr) return false;
  out << jobs.back().line << '\n';
  return true;
}

// What the run made, as the show's lists and the manifest will hold it.
struct MadeFiles {
  std::vector<std::string> pictures, songs;
  Manifest manifest;
};

// The jobs done counted into the report, those that failed among the
// skipped; the files made, in order, for the lists.
MadeFiles tally(const std::vector<Job>& jobs, MakeReport& report) {
  MadeFiles made;
  for (const Job& job : jobs) {
    if (!job.ok) {
      report.skipped.push_back({job.input.path, job.line.substr(job.line.find(": ") + 2)});
      continue;
    }
    made.manifest.add(job.entry);
    if (job.by_hand) report.notes.push_back(job.line);
    MadeCount& count = job.role == Role::song ? report.songs : report.pictures;
    if (job.role == Role::title) {
      report.title_made = true;
      report.title_source = job.input.path;
      continue;
    }
    ++(job.unchanged != nullptr ? count.kept : count.made);
    if (job.remade) ++count.remade;
    (job.role == Role::song ? made.songs : made.pictures).push_back(job.made);
    if (job.role == Role::song) report.seconds += job.entry.seconds;
    if (job.role == Role::song && job.entry.note.starts_with(cut_note_start))
      report.notes.push_back(job.made + " (from " + files::shown_name(job.input.path.filename().string()) + ") is " +
                             job.entry.note.substr(0, job.entry.note.find("; ")));
  }
  return made;
}

// A show of songs alone shows a plain backdrop for each. False when the
// folder would not take it (the backdrop's job is then among the jobs).
bool add_backdrop(MadeFiles& made, std::vector<Job>& jobs, DosNamer& picture_names, const fs::path& show,
                  picture::Fit fit, MakeReport& report) {
  if (!made.pictures.empty() || made.songs.empty()) return true;
  Job backdrop = job_for(Role::backdrop, {}, picture_names.name_for("BACKDROP", "BACKDROP") + ".GIF", maker_version);
  std::error_code error;
  backdrop.existed_before = fs::exists(fs::symlink_status(show / backdrop.made, error));
  run_job(backdrop, show, fit);
  if (!backdrop.write_error.empty()) {
    jobs.push_back(std::move(backdrop));
    return false;
  }
  if (backdrop.ok) {
    made.manifest.add(backdrop.entry);
    made.pictures.push_back(backdrop.made);
    report.backdrop = true;
  }
  return true;
}

// GIF.TXT, DIR.TXT and the manifest; empty, else why not.
std::string write_show_lists(const fs::path& show, const MadeFiles& made) {
  std::vector<dos_listing::Entry> picture_entries, song_entries;
  for (const std::string& p : made.pictures) picture_entries.push_back(list_entry(show, p));
  for (const std::string& s : made.songs) song_entries.push_back(list_entry(show, s));
  const std::uintmax_t free_space = dos_listing::bytes_free(show);
  return write_lists(show, {{"GIF.TXT", dos_listing::listing(picture_entries, free_space)},
                            {"DIR.TXT", dos_listing::listing(song_entries, free_space)},
                            {Manifest::file_name, made.manifest.text()}});
}

// How the pictures and the songs will meet in the show.
void note_pictures_against_songs(const MadeFiles& made, MakeReport& report) {
  const std::size_t shown = made.pictures.size(), songs = made.songs.size();
  if (songs != 0 && shown > songs)
    report.notes.push_back(std::to_string(shown - songs) +
                           " of the pictures are not shown: the show shows one picture per song and has " +
                           std::to_string(songs) + (songs == 1 ? " song" : " songs"));
  if (songs != 0 && shown < songs && !report.backdrop)
    report.notes.push_back("fewer pictures than songs: the show shows the pictures again from the first");
  if (report.backdrop) report.notes.push_back("no pictures: every song shows a plain backdrop");
}

}  // namespace

MakeReport make_show(const MakeOptions& options, std::ostream& out, bool terminal) {
  MakeReport report;
  picture::start_picture_library();
  const fs::path show = fs::absolute(options.show).lexically_normal();
  Manifest previous = Manifest::read(show);
  report.failure = unusable_show_folder(show, options.sources, previous.present());
  if (!report.failure.empty()) {
    // What another maker is writing this moment (files before their
    // manifest) is no stranger's: say that it is at work.
    std::string held;
    files::FolderLock probe;
    if (!probe.take(show, held) && probe.held_by_another()) report.failure = held;
    return report;
  }

  Inputs inputs = collect_inputs(options.sources, show);
  report.skipped = inputs.skipped;
  put_in_order(options, inputs, report);
  std::optional<TitlesFile> titles;
  if (options.titles_file) {
    titles = read_titles_file(*options.titles_file, report.failure);
    if (!titles) return report;
    report.notes.insert(report.notes.end(), titles->notes.begin(), titles->notes.end());
  }
  if (inputs.pictures.empty() && inputs.songs.empty()) {
    report.failure = "no pictures or songs to make a show of";
    return report;
  }
  std::error_code error;
  const bool folder_made = fs::create_directories(show, error);
  if (error) {
    report.failure = "cannot make the folder " + files::shown_name(show.string()) + ": " + error.message();
    return report;
  }
  // One maker at a time in a show folder; what it found there is read
  // again under the lock, as another may have changed it meanwhile.
  files::FolderLock lock;
  if (!lock.take(show, report.failure)) return report;
  previous = Manifest::read(show);
  report.failure = unusable_show_folder(show, options.sources, previous.present());
  if (!report.failure.empty()) return report;
  while (inputs.pictures.size() > picture_limit) {
    report.skipped.push_back({inputs.pictures.back().path, "the show holds at most 99 pictures"});
    inputs.pictures.pop_back();
  }

  DosNamer picture_names, song_names;
  reserve_foreign_names(show, previous, picture_names, song_names);
  std::vector<Job> jobs = plan_jobs(options, inputs, titles, report);
  name_jobs(jobs, previous, show, picture_names, song_names);
  const auto fail = [&](const std::string& failure) {
    roll_back(report, failure, show, jobs, previous, folder_made);
    return report;
  };

  // Marks every name this run may write as the maker's before it writes
  // any, so that a run cut short is taken up again by the next one.
  if (const std::string failure = files::write_file(show / Manifest::file_name, claim(previous, jobs).text());
      !failure.empty())
    return fail(failure);
  run_jobs(jobs, options, show, out, terminal);
  if (const Job* failed = first_write_failure(jobs)) return fail(failed->write_error);
  if (!add_title_job(options, jobs, previous, show, out, report)) return fail(first_write_failure(jobs)->write_error);

  MadeFiles made = tally(jobs, report);
  if (!add_backdrop(made, jobs, picture_names, show, options.fit, report)) return fail(jobs.back().write_error);
  if (const std::string failure = write_show_lists(show, made); !failure.empty()) return fail(failure);

  // Only once the new lists stand: what earlier runs made and this one no
  // longer does goes, while it is still exactly what was made.
  std::set<std::string> keep;
  for (const auto& [key, e] : made.manifest.entries()) keep.insert(e.made);
  const StaleFiles stale = remove_stale_files(show, previous, keep);
  for (const std::string& line : stale.lines) out << line << '\n';
  report.removed = stale.removed;
  report.notes.insert(report.notes.end(), stale.kept.begin(), stale.kept.end());

  if (made.pictures.empty() && made.songs.empty()) {
    report.failure = "none of the pictures and songs could be made";
    return report;
  }
  note_pictures_against_songs(made, report);
  report.made = true;
  return report;
}

}  // namespace convert::show
