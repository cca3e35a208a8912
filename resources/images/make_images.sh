#!/usr/bin/env bash
# Redraws the program's pictures with ImageMagick. The PNGs are kept in the repository; run this
# only after changing a drawing below.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# About window: a portrait strip, a sheet being copied into a folder under a clock.
convert -size 168x288 gradient:'#1e6fb8'-'#bfe6ff' \
    -fill '#ffffff' -stroke '#0d4a80' -strokewidth 2 \
    -draw 'roundrectangle 34,40 110,140 6,6' \
    -stroke '#7fb3dd' -strokewidth 3 \
    -draw 'line 46,62 98,62' -draw 'line 46,80 98,80' -draw 'line 46,98 86,98' -draw 'line 46,116 92,116' \
    -fill '#ff8000' -stroke '#b35900' -strokewidth 2 \
    -draw 'polygon 84,150 124,150 124,138 148,164 124,190 124,178 84,178' \
    -fill '#f5c542' -stroke '#9c7a12' -strokewidth 2 \
    -draw 'polygon 20,196 60,196 70,206 140,206 140,262 20,262' \
    -fill 'none' -stroke '#ffffff' -strokewidth 3 \
    -draw 'circle 132,52 132,30' \
    -draw 'line 132,52 132,36' -draw 'line 132,52 144,58' \
    about.png

# Application and tray icon: a sheet with an arrow into a folder, on a blue tile.
draw_icon() {
    local size=$1 out=$2
    convert -size 64x64 xc:none \
        -fill '#1e6fb8' -stroke '#0d4a80' -strokewidth 2 -draw 'roundrectangle 2,2 61,61 10,10' \
        -fill '#ffffff' -stroke '#0d4a80' -strokewidth 2 -draw 'rectangle 12,9 36,38' \
        -fill '#f5c542' -stroke '#9c7a12' -strokewidth 2 -draw 'polygon 10,40 26,40 30,45 54,45 54,56 10,56' \
        -fill '#ff8000' -stroke '#b35900' -strokewidth 1 -draw 'polygon 36,18 46,18 46,12 58,24 46,36 46,30 36,30' \
        -resize "${size}x${size}" "$out"
}
draw_icon 32 icon32.png
draw_icon 64 icon64.png
