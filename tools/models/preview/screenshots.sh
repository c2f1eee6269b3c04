#!/usr/bin/env bash
# Renders each region model (and the whole body) with model-preview under a virtual display.
#   tools/models/preview/screenshots.sh [model dir, default assets/model] [output dir, default /tmp/model-shots]
set -euo pipefail
cd "$(dirname "$0")/../../.."
model=${1:-assets/model}
out=${2:-/tmp/model-shots}
build=${VELTRISA_BUILD_DIR:-build}
cmake --build "$build" --target model-preview >/dev/null
mkdir -p "$out"
export LIBGL_ALWAYS_SOFTWARE=1
shot() {  # name, then model-preview options
  local name=$1; shift
  xvfb-run -a -s "-screen 0 1600x1400x24" "$build/bin/model-preview" --model "$model" --out "$out/$name.png" "$@" 2>/dev/null
}
shot upper_limb --region upper_limb --side right --size 600x1100
shot upper_limb_back --region upper_limb --side right --view back --size 600x1100
shot lower_limb --region lower_limb --side right --size 500x1200
shot lower_limb_side --region lower_limb --side right --view right --size 500x1200
shot trunk --region trunk --size 900x1100
shot trunk_organs --region trunk --systems bone,organ --size 900x1100
shot trunk_vessels --region trunk --systems bone,artery,vein --size 900x1100
shot head_neck --region head_neck --size 900x1000
shot head_neck_side --region head_neck --view right --size 900x1000
shot head_neck_all --region head_neck --systems bone,muscle,organ,artery,vein,nerve,ligament --view left --size 900x1000
shot whole_body --region upper_limb,lower_limb,trunk,head_neck --size 700x1200
shot whole_body_vessels --region upper_limb,lower_limb,trunk,head_neck --systems bone,artery,vein,organ --size 700x1200
