#!/usr/bin/env python3
"""Writes the onboarding pictures (assets/onboarding/*.svg): flat vector figures of the
human body and the dog in the app's colours, one picture per layer."""
import os, sys

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "onboarding")
BG = "#142A52"
LAYER = {
    "skin": ("#E7C3A5", "#C99C7B"),
    "muscles": ("#C2473F", "#8E2C28"),
    "skeleton": ("#EFE9DC", "#B9B0A0"),
    "organs": ("#D98A7A", "#A65A4C"),
}

def human(fill, stroke, extra=""):
    body = f'''<g fill="{fill}" stroke="{stroke}" stroke-width="3" stroke-linejoin="round">
<ellipse cx="200" cy="70" rx="30" ry="36"/>
<path d="M186 102 h28 v16 h-28z"/>
<path d="M140 122 Q200 108 260 122 L268 250 Q200 268 132 250 Z"/>
<path d="M140 126 Q118 140 112 200 L100 300 Q98 312 110 312 L122 300 L136 205 Z"/>
<path d="M260 126 Q282 140 288 200 L300 300 Q302 312 290 312 L278 300 L264 205 Z"/>
<path d="M134 250 Q200 272 266 250 L258 300 Q200 318 142 300 Z"/>
<path d="M144 298 L196 306 L190 470 Q186 490 168 488 L162 470 Z"/>
<path d="M256 298 L204 306 L210 470 Q214 490 232 488 L238 470 Z"/>
</g>'''
    return body + extra

def muscles_marks():
    return '''<g fill="none" stroke="#8E2C28" stroke-width="2.5" opacity="0.8">
<path d="M200 124 V250"/><path d="M150 140 Q175 170 198 160"/><path d="M250 140 Q225 170 202 160"/>
<path d="M165 200 H235"/><path d="M168 225 H232"/><path d="M170 330 Q178 400 176 460"/><path d="M230 330 Q222 400 224 460"/>
<path d="M125 160 Q120 200 118 240"/><path d="M275 160 Q280 200 282 240"/></g>'''

def skeleton_marks():
    return '''<g fill="none" stroke="#8F8676" stroke-width="3">
<path d="M200 110 V300"/><path d="M160 150 Q200 140 240 150"/><path d="M158 170 Q200 160 242 170"/><path d="M160 190 Q200 180 240 190"/>
<path d="M162 210 Q200 200 238 210"/><ellipse cx="200" cy="285" rx="50" ry="18"/>
<path d="M176 306 V470"/><path d="M224 306 V470"/><path d="M124 140 L108 300"/><path d="M276 140 L292 300"/></g>'''

def systems_marks():
    return '''<g fill="none" stroke-width="3" stroke-linecap="round">
<path d="M196 120 V300 M196 300 L178 470 M196 300 L222 470" stroke="#D6312B"/>
<path d="M204 120 V300 M204 300 L186 470 M204 300 L230 470" stroke="#3466C2"/>
<path d="M200 70 V300 M200 150 L120 300 M200 150 L280 300" stroke="#F2C14E" stroke-width="2"/></g>
<g stroke="#7A2E24" stroke-width="2"><ellipse cx="180" cy="175" rx="18" ry="30" fill="#E58E8A"/><ellipse cx="220" cy="175" rx="18" ry="30" fill="#E58E8A"/>
<path d="M200 160 q20 -10 18 18 q-6 20 -18 30 q-12 -10 -18 -30 q-2 -28 18 -18z" fill="#C2302A"/>
<ellipse cx="215" cy="222" rx="30" ry="14" fill="#9C4A2C"/><path d="M170 240 q30 40 60 0 q-10 30 -30 30 q-20 0 -30 -30z" fill="#E3A07A"/></g>'''

def dog(fill, stroke, extra=""):
    return f'''<g fill="{fill}" stroke="{stroke}" stroke-width="3" stroke-linejoin="round">
<path d="M90 200 Q100 150 160 150 L300 150 Q340 150 350 190 L352 260 Q300 280 150 275 Q95 270 90 200 Z"/>
<path d="M300 160 L340 90 Q360 70 385 85 L400 110 Q392 128 370 130 L350 170 Z"/>
<path d="M345 80 L350 55 L365 78 Z"/>
<path d="M120 260 L112 370 L132 370 L146 268 Z"/><path d="M170 268 L168 372 L188 372 L192 270 Z"/>
<path d="M290 268 L292 372 L312 372 L314 266 Z"/><path d="M330 262 L340 370 L360 370 L350 255 Z"/>
<path d="M92 195 Q55 170 40 120" fill="none" stroke-width="10" stroke-linecap="round"/>
</g>''' + extra

def dog_marks(kind):
    if kind == "muscles":
        return '''<g fill="none" stroke="#8E2C28" stroke-width="2.5" opacity="0.8"><path d="M160 160 Q200 200 180 260"/><path d="M230 160 Q250 210 240 265"/><path d="M300 165 Q320 210 310 262"/><path d="M330 120 L360 100"/></g>'''
    if kind == "skeleton":
        return '''<g fill="none" stroke="#8F8676" stroke-width="3"><path d="M100 190 Q200 165 340 175"/><path d="M150 180 V250 M180 178 V255 M210 176 V258 M240 176 V258"/><ellipse cx="320" cy="200" rx="26" ry="36"/><path d="M120 200 L122 370 M180 265 V372 M300 265 V372 M340 262 L350 370"/></g>'''
    if kind == "organs":
        return '''<g stroke="#7A2E24" stroke-width="2"><ellipse cx="290" cy="205" rx="36" ry="30" fill="#E58E8A"/><path d="M270 220 q16 -10 18 14 q-6 16 -18 22 q-12 -8 -16 -22 q0 -20 16 -14z" fill="#C2302A"/><ellipse cx="230" cy="230" rx="38" ry="18" fill="#9C4A2C"/><path d="M140 220 q40 40 80 0 q-10 34 -40 34 q-30 0 -40 -34z" fill="#E3A07A"/></g>'''
    return ""

def svg(inner, w=400, h=500):
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}"><rect width="{w}" height="{h}" fill="{BG}"/><circle cx="{w/2}" cy="{h*0.45}" r="{min(w,h)*0.42}" fill="#1E3A6C"/>{inner}</svg>\n'

def write(name, text):
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)

def main():
    os.makedirs(OUT, exist_ok=True)
    m = LAYER["muscles"]; s = LAYER["skeleton"]; k = LAYER["skin"]; o = LAYER["organs"]
    write("muscles", svg(human(*m, muscles_marks())))
    write("skeleton", svg(human("#2A4474", s[1], skeleton_marks())))
    write("systems", svg(human("#2A4474", "#5C7AB0", systems_marks())))
    write("hero", svg(human(*m, muscles_marks())))
    write("hero_systems", svg(human("#2A4474", "#5C7AB0", systems_marks())))
    write("dog_skin", svg(dog(*k), 440, 400))
    write("dog_muscles", svg(dog(*m, dog_marks("muscles")), 440, 400))
    write("dog_skeleton", svg(dog("#2A4474", s[1], dog_marks("skeleton")), 440, 400))
    write("dog_organs", svg(dog("#2A4474", "#5C7AB0", dog_marks("organs")), 440, 400))
    write("dog_front", svg(dog(*m, dog_marks("muscles")), 440, 400))

if __name__ == "__main__":
    sys.exit(main())
