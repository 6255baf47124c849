/*
 * Keeps the stage entries from stage::ListStages and the selected index, and fills a preview image
 * list in step with them. Refresh clears and rebuilds both, then selects the first entry. Each
 * preview is named by the entry's folder. Lookups by folder compare an upper-cased name with
 * Carpeta.
 */
#include "game/stage/game_stage_list.h"

#include <memory>

#include "platform/image_list.h"
#include "platform/text.h"

namespace game {
namespace {

// The preview file of an entry cut to one 120 x 96 frame (a smaller picture stays whole), or a
// copy of the default preview.
void AddPreview(platform::ImageList& previews, const platform::ImageList& images, const stage::StageListing& entry) {
  const std::string& name = entry.info.Carpeta;
  // A preview is read from the file when there is one; otherwise a copy of "PreviewDefecto" is
  // made. When `images` lacks that picture too, the entry gets no preview at all.
  if (entry.previewPath.empty() || !previews.AddFromFile(name, entry.previewPath)) {
    const platform::Picture* def = images.Find("PreviewDefecto");
    std::unique_ptr<platform::Picture> copy =
        def ? platform::Picture::FromSurface(name, def->Surface(), def->FrameWidth(), def->FrameHeight()) : nullptr;
    if (!copy) return;
    previews.Add(std::move(copy));
  }
  // In both branches the picture just added is the list's last one, so the frame size and
  // transparency are set on it.
  platform::Picture* picture = previews.At(previews.Count() - 1);
  picture->SetFrameSize(kPreviewWidth, kPreviewHeight);
  picture->SetTransparent(false);
}

}  // namespace

void StageList::Refresh(const std::string& programFolder, platform::ImageList& previews,
                        const platform::ImageList& images) {
  previews.Clear();
  entries_ = stage::ListStages(programFolder);
  for (const stage::StageListing& entry : entries_) AddPreview(previews, images, entry);
  // -1 marks no selection when no stage was found.
  selected_ = entries_.empty() ? -1 : 0;
}

const stage::StageListing* StageList::SelectedEntry() const {
  return selected_ >= 0 && selected_ < static_cast<int>(entries_.size()) ? &entries_[selected_] : nullptr;
}

int StageList::IndexOf(std::string_view folder) const {
  // Only the query is upper-cased, so an entry matches only when its Carpeta is stored in upper
  // case.
  const std::string upper = platform::ToUpperAscii(folder);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].info.Carpeta == upper) return static_cast<int>(i);
  return -1;
}

void StageList::Select(std::string_view folder) { selected_ = IndexOf(folder); }

void StageList::SetCompleted(std::string_view folder) {
  // An unlisted folder changes nothing.
  if (const int i = IndexOf(folder); i >= 0) entries_[i].info.Completada = true;
}

void StageList::ClearCompleted() {
  for (stage::StageListing& entry : entries_) entry.info.Completada = false;
}

// The lookup goes through Carpeta, the same name AddPreview gave the picture.
platform::Picture* StageList::Preview(const platform::ImageList& previews, const stage::StageListing& entry) {
  return previews.Find(entry.info.Carpeta);
}

}  // namespace game
