#!/bin/sh
# Draws the program's pictures and icon with ImageMagick. The results are committed under
# resources/, so a build needs no image tools; run this only to change them.
set -eu
out=$(cd "$(dirname "$0")/../resources" && pwd)
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Image1: a 160x466 vertical banner for a VPN service, rounded corners on a transparent ground.
convert -size 160x466 gradient:'#0b3d6b'-'#0a84c6' \
    \( -size 160x466 xc:none -fill white -draw 'roundrectangle 0,0 159,465 14,14' \) \
    -compose CopyOpacity -composite "$tmp/banner.png"
convert "$tmp/banner.png" \
    -fill '#ffffff' -stroke none \
    -draw 'roundrectangle 50,40 110,112 8,8' \
    -fill '#0b3d6b' -draw 'rectangle 58,72 102,104' \
    -fill none -stroke '#ffffff' -strokewidth 8 -draw 'arc 58,44 102,96 180,360' \
    -stroke none -fill '#0a84c6' -draw 'circle 80,86 80,92' \
    -font "$font" -fill white -gravity north \
    -pointsize 30 -annotate +0+140 'VPN' \
    -pointsize 15 -annotate +0+185 'Private' \
    -annotate +0+205 'Secure' \
    -annotate +0+225 'Fast' \
    -fill '#cfe8f7' -pointsize 12 -annotate +0+270 'Hide your IP' \
    -annotate +0+288 'on every network' \
    -fill '#ffb400' -draw 'roundrectangle 20,370 140,410 10,10' \
    -fill '#0b3d6b' -pointsize 16 -annotate +0+380 'GET VPN' \
    PNG32:"$out/banner.png"

# Image2: a 57x20 share button with rounded corners.
convert -size 57x20 xc:none -fill '#3b5998' -draw 'roundrectangle 0,0 56,19 4,4' \
    -font "$font" -pointsize 11 -fill white -gravity center -annotate +0+0 'Share' \
    PNG32:"$out/share.png"

# MAINICON: a shield with a check mark, 16 to 256 pixels, 32-bit colour with alpha.
convert -size 256x256 xc:none \
    -fill '#0080c0' -stroke '#0b3d6b' -strokewidth 10 \
    -draw 'path "M 128,14 L 228,50 L 222,140 Q 210,210 128,244 Q 46,210 34,140 L 28,50 Z"' \
    -fill none -stroke white -strokewidth 26 -draw 'polyline 78,128 114,166 182,92' \
    PNG32:"$tmp/icon256.png"
for size in 16 32 48 64 128; do
    convert "$tmp/icon256.png" -resize ${size}x${size} PNG32:"$tmp/icon$size.png"
done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" "$tmp/icon64.png" \
    "$tmp/icon128.png" "$tmp/icon256.png" "$out/vorlisk.ico"
