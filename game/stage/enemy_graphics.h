#pragma once
// The enemy image list of a running stage (DXImageListEnemigos): the shipped pictures of
// Enemigos\enemigos.dxg, with the stage's own pictures for the three boss lasers and, as the
// stage's events ask for them, for the enemy kinds it uses: a replacement picture from the
// stage's Enemigos\ folder, or the variant-A picture for a variant the list does not have.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/image_list.h"
#include "stageformat/config_ini.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/stage_folder.h"

namespace game {

// A picture file cut into framesH x framesV frames (each at least 1), keyed by the colour of
// pixel (0, frame height - 1); none when the file cannot be read.
std::unique_ptr<platform::Picture> LoadFramedPicture(const std::string& name, const std::string& path, int framesH,
                                                     int framesV);

// Puts `pictures` in the place of the list's pictures of the same names (without regard to
// case) and appends those it does not have. Pictures the list held are freed: nothing may
// still point at them.
void ReplacePictures(platform::ImageList& list, std::vector<std::unique_ptr<platform::Picture>> pictures);

// Loads `dxgPath` into `list`, with `laserFiles[i]` (when set and readable) in the place of the
// picture "Laser<i+1>", cut by that laser's FramesH x FramesV. False, the list empty, when the
// image list file cannot be read.
bool LoadEnemyImageList(platform::ImageList& list, const std::string& dxgPath,
                        const std::array<stage::LaserConfig, 3>& lasers, const std::array<std::string, 3>& laserFiles);

// The pictures of every kind and variant that `events` create, once per stage (the record's
// GraphicsLoaded flag): the variant's picture (EnemyNNX, Base_NNX, Boss_NNX), a base's or a
// boss's enabled extra parts (Bas<i>_NNX, Bos<i>_NNX) and a boss's enabled cores (BosCoNNX<j>).
// Each comes from the record's replacement file in the stage's Enemigos\ folder when it exists,
// else stays as enemigos.dxg has it, or is a copy of the variant-A picture when the list lacks it.
void LoadEnemyGraphics(platform::ImageList& list, stage::EnemyTables& tables, const stage::StageLocation& where,
                       const std::vector<stage::TEvento>& events);

}  // namespace game
