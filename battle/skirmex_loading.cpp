/*
 * Carries out each side's loading plan and stores the resulting slot numbers in that side's
 * record. The drawing code later turns those numbers into sheets through the scene's resources.
 * The order of the plan matters, because a failed weapon sheet holds back the effect sheets that
 * follow it.
 */
#include "battle/skirmex_loading.h"

void loadSceneGraphics(KRVCSkirmexScene& scene, std::span<const KRVCSkirmexUnitData> unitTable) {
  KRVCSkirmexResources& res = scene.resources;
  for (int s = 0; s < kSkirmexSides; ++s) {
    KRVCSkirmexSide& side = scene.side(s);
    bool weaponMissing = false;
    for (const KRVCSkirmexLoadItem& item : planSideGraphics(scene.timeline, unitTable, s)) {
      using K = KRVCSkirmexLoadKind;
      switch (item.kind) {
        case K::FramePicture: res.loadFramePicture(s, side.country); break;
        case K::Background: side.backgroundEntry = res.acquireSceneBackground(item.id); break;
        case K::UnitSheet: side.unitSheet = res.acquireSceneSprite(KRVCSkirmexSheetUnit, item.id, item.variant); break;
        case K::ExtraBackground:
          (item.index == 0 ? side.extraBackground1 : side.extraBackground2) = res.acquireSceneBackground(item.id);
          break;
        case K::WeaponSheet:
          side.weaponSheet = res.acquireSceneSprite(KRVCSkirmexSheetWeapon, item.id, 0);
          // Remembered for the rest of this side's plan: without its weapon sheet, effect sheets
          // listed later are not loaded and their fields keep their earlier values.
          weaponMissing = side.weaponSheet < 0;
          break;
        case K::EffectWeaponSheet:
        case K::EffectSheet:
          if (!weaponMissing && item.index < 4)
            side.effectSheets[item.index] = res.acquireSceneSprite(
                item.kind == K::EffectSheet ? KRVCSkirmexSheetEffect : KRVCSkirmexSheetWeapon, item.id, 0);
          break;
        case K::ExplosionSheet:
          (item.index == 0 ? side.explosionSheet1 : side.explosionSheet2) =
              res.acquireSceneSprite(KRVCSkirmexSheetEffect, item.id, 0);
          break;
      }
    }
  }
  res.loadCategoryIcons();
}

