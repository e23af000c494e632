#!/bin/sh
# Draws the program's pictures and icon with ImageMagick. The results are committed under
# resources/, so a build needs no image tools; run this only to change them.
#
# Each picture is drawn twice from one drawing: as the window shows it at 96 dpi (banner.png,
# share.png) and at twice the size for larger displays (banner@2x.png, share@2x.png), with every
# coordinate, font size and stroke width doubled, so that the large one is as sharp as the small.
# ImageMagick stamps a PNG with the time it was made: a picture whose pixels equal the committed
# file's is not written again, so the committed bytes stay as they are (the window at 100 % draws
# exactly them). The large ones are written without those stamps and come out the same every time.
set -eu
out=$(cd "$(dirname "$0")/../resources" && pwd)
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Lengths at the scale `s`. ImageMagick centres pixel i on coordinate i: a rectangle from a to b
# covers the pixels a to b whole, which at the scale are s*a to s*b+s-1; a point of a curve or a
# circle's centre moves with the pixel's centre.
s=1
len() { awk -v v="$1" -v s="$s" 'BEGIN { print v * s }'; }
pt() { awk -v x="$1" -v y="$2" -v s="$s" 'BEGIN { print x * s + (s - 1) / 2 "," y * s + (s - 1) / 2 }'; }
box() {  # X0 Y0 X1 Y1: the corners of the pixels a rectangle covers
    awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" -v s="$s" \
        'BEGIN { print a * s "," b * s " " c * s + s - 1 "," d * s + s - 1 }'
}
size() { echo "$(len "$1")x$(len "$2")"; }
offset() { echo "+$(len "$1")+$(len "$2")"; }

# Image1: a 160x466 vertical banner for a VPN service, rounded corners on a transparent ground.
banner() {  # FILE
    convert -size "$(size 160 466)" gradient:'#0b3d6b'-'#0a84c6' \
        \( -size "$(size 160 466)" xc:none -fill white -draw "roundrectangle $(box 0 0 159 465) $(len 14),$(len 14)" \) \
        -compose CopyOpacity -composite "$tmp/ground.png"
    convert "$tmp/ground.png" \
        -fill '#ffffff' -stroke none \
        -draw "roundrectangle $(box 50 40 110 112) $(len 8),$(len 8)" \
        -fill '#0b3d6b' -draw "rectangle $(box 58 72 102 104)" \
        -fill none -stroke '#ffffff' -strokewidth "$(len 8)" -draw "arc $(pt 58 44) $(pt 102 96) 180,360" \
        -stroke none -fill '#0a84c6' -draw "circle $(pt 80 86) $(pt 80 92)" \
        -font "$font" -fill white -gravity north \
        -pointsize "$(len 30)" -annotate "$(offset 0 140)" 'VPN' \
        -pointsize "$(len 15)" -annotate "$(offset 0 185)" 'Private' \
        -annotate "$(offset 0 205)" 'Secure' \
        -annotate "$(offset 0 225)" 'Fast' \
        -fill '#cfe8f7' -pointsize "$(len 12)" -annotate "$(offset 0 270)" 'Hide your IP' \
        -annotate "$(offset 0 288)" 'on every network' \
        -fill '#ffb400' -draw "roundrectangle $(box 20 370 140 410) $(len 10),$(len 10)" \
        -fill '#0b3d6b' -pointsize "$(len 16)" -annotate "$(offset 0 380)" 'GET VPN' \
        PNG32:"$1"
}

# Image2: a 57x20 share button with rounded corners.
share() {  # FILE
    convert -size "$(size 57 20)" xc:none -fill '#3b5998' -draw "roundrectangle $(box 0 0 56 19) $(len 4),$(len 4)" \
        -font "$font" -pointsize "$(len 11)" -fill white -gravity center -annotate +0+0 'Share' \
        PNG32:"$1"
}

# Writes the new drawing over FILE only where a pixel differs from it.
keep_or_replace() {  # NEW FILE
    if [ -f "$2" ] && [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; then return; fi
    cp "$1" "$2"
}

for picture in banner share; do
    s=1
    "$picture" "$tmp/$picture.png"
    keep_or_replace "$tmp/$picture.png" "$out/$picture.png"
    s=2
    "$picture" "$tmp/$picture@2x.png"
    # No time stamps or colour chunks; zlib level 9 with adaptive filters (-quality 95), the
    # smallest of ImageMagick's settings for these (banner@2x.png 22 kB, share@2x.png 2 kB).
    convert "$tmp/$picture@2x.png" -strip -define png:exclude-chunks=date,time \
        -quality 95 PNG32:"$out/$picture@2x.png"
done

# MAINICON: a shield with a check mark, 16 to 256 pixels, 32-bit colour with alpha. The sizes
# between (20, 24, 40) are those of the title bar, task bar and Explorer at 125 % and 150 %.
convert -size 256x256 xc:none \
    -fill '#0080c0' -stroke '#0b3d6b' -strokewidth 10 \
    -draw 'path "M 128,14 L 228,50 L 222,140 Q 210,210 128,244 Q 46,210 34,140 L 28,50 Z"' \
    -fill none -stroke white -strokewidth 26 -draw 'polyline 78,128 114,166 182,92' \
    PNG32:"$tmp/icon256.png"
icons=
for size in 16 20 24 32 40 48 64 128; do
    convert "$tmp/icon256.png" -resize ${size}x${size} PNG32:"$tmp/icon$size.png"
    icons="$icons $tmp/icon$size.png"
done
# shellcheck disable=SC2086  # the list is split on purpose; $tmp has no spaces
convert $icons "$tmp/icon256.png" "$out/vorlisk.ico"
