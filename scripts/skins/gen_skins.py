# Writes resources/skinfiles/<name>.qss from one template and a palette per skin.
# Usage: python3 scripts/skins/gen_skins.py scripts/skins/skin_template.qss resources/skinfiles
import os, sys

def hx(c):
    c = c.lstrip('#'); return tuple(int(c[i:i+2], 16) for i in (0, 2, 4))
def mix(a, b, t):
    a, b = hx(a), hx(b)
    return '#%02x%02x%02x' % tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))
def lum(c):
    r, g, b = hx(c); return (0.299*r + 0.587*g + 0.114*b) / 255
def rel_lum(c):
    def ch(v):
        v = v / 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = hx(c)
    return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b)
def contrast(a, b):
    la, lb = sorted((rel_lum(a), rel_lum(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
# The lightest colour between c and black that reads on every background (4.5:1 or better).
def readable(c, backgrounds, ratio=4.5):
    t = 0.0
    while t <= 1.0:
        d = mix(c, '#000000', t)
        if all(contrast(d, bg) >= ratio for bg in backgrounds):
            return d
        t += 0.02
    return '#000000'
# bg darkened (or lightened towards white) just enough for fg to read on it.
def behind(bg, fg, ratio=4.5):
    t = 0.0
    other = '#000000' if rel_lum(fg) > 0.5 else '#ffffff'
    while t <= 1.0:
        d = mix(bg, other, t)
        if contrast(fg, d) >= ratio:
            return d
        t += 0.02
    return other
def rgba(c, a):
    r, g, b = hx(c); return 'rgba(%d, %d, %d, %d)' % (r, g, b, a)

# name: accent, top bar (a, b), side bar (a, b), work area (a, b), window tint, dark bars?
SKINS = {
 'Blueprint':        dict(accent='#1f5fa8', topA='#123a66', topB='#1d568f', sideA='#173f6b', sideB='#1f4f83', workA='#e4edf7', workB='#c9dbef', tint='#eef3f9'),
 'GlassOceans':      dict(accent='#0e8a96', topA='#0b5460', topB='#127684', sideA='#0c5a66', sideB='#137a86', workA='#e2f3f4', workB='#c3e4e7', tint='#edf7f8'),
 'iMaginary':        dict(accent='#2b6cb0', topA='#fdfeff', topB='#e3ebf5', sideA='#eef3f9', sideB='#dfe8f3', workA='#f7f9fc', workB='#dde6f1', tint='#f3f6fa'),
 'Lilian':           dict(accent='#8e5aa8', topA='#fbf7fd', topB='#eadff1', sideA='#f4edf8', sideB='#e6d9ee', workA='#fbf8fd', workB='#ebe1f1', tint='#f7f3fa'),
 'LiquidSky':        dict(accent='#2f8fd8', topA='#4aa7e8', topB='#2c84cc', sideA='#eaf5fd', sideB='#d6eafa', workA='#f4faff', workB='#d4e9f8', tint='#f1f7fd'),
 'McSkin':           dict(accent='#5c7a99', topA='#f4f4f4', topB='#d9dadb', sideA='#ececec', sideB='#dcdcdd', workA='#f6f6f6', workB='#dfe0e2', tint='#f2f2f2'),
 'Metropolis':       dict(accent='#e67e22', topA='#2d3e50', topB='#34495e', sideA='#2f4254', sideB='#3a5068', workA='#f5f6f7', workB='#dde2e7', tint='#f3f4f6'),
 'Office2007Green':  dict(accent='#4e8d2f', topA='#f3f9ee', topB='#d4e8c6', sideA='#edf6e6', sideB='#dbecd0', workA='#f6fbf2', workB='#d9ead0', tint='#f2f8ee'),
 'Office2007Pink':   dict(accent='#c9507f', topA='#fdf3f7', topB='#f1d3e0', sideA='#fbedf3', sideB='#f0d8e3', workA='#fdf6f9', workB='#f1dbe5', tint='#fbf2f6'),
 'Office2010Silver': dict(accent='#4a6fa0', topA='#fafbfc', topB='#dde3ea', sideA='#f0f2f5', sideB='#e0e5eb', workA='#f7f8fa', workB='#dfe4ea', tint='#f3f5f7'),
 'Office2013White':  dict(accent='#2b579a', topA='#ffffff', topB='#ffffff', sideA='#fafafa', sideB='#f3f3f3', workA='#ffffff', workB='#f0f0f0', tint='#fbfbfb'),
 'Pumpkin':          dict(accent='#e0731a', topA='#3b2a1d', topB='#5a3b21', sideA='#fff4e8', sideB='#fde3c8', workA='#fffaf4', workB='#f8e2c9', tint='#fdf6ee'),
 'Sharp':            dict(accent='#1f9bcf', topA='#3a3d40', topB='#2b2d30', sideA='#3c3f42', sideB='#323538', workA='#f2f4f5', workB='#d8dde0', tint='#f1f3f4'),
 'SpringTime':       dict(accent='#6a9f2a', topA='#f7fbe9', topB='#dff0bb', sideA='#f3f9e4', sideB='#e4f1c8', workA='#fbfdf4', workB='#e3efcb', tint='#f6faec'),
 'Stardust':         dict(accent='#d4a52c', topA='#2e3247', topB='#3d4260', sideA='#33384f', sideB='#40465f', workA='#f3f3f7', workB='#d9dbe6', tint='#f2f2f6'),
 'Summer2008':       dict(accent='#e29a12', topA='#fff8e1', topB='#fbe3a4', sideA='#fff6dc', sideB='#fbe9b8', workA='#fffcf1', workB='#f7e7bd', tint='#fdf8ea'),
 'TheAsphaltWorld':  dict(accent='#5b8fb9', topA='#4b5057', topB='#3a3e44', sideA='#50555c', sideB='#41454b', workA='#eff0f1', workB='#d3d6da', tint='#eeeff0'),
 'Valentine':        dict(accent='#c0392b', topA='#fff2f2', topB='#f6cfcf', sideA='#fdeeee', sideB='#f4d6d6', workA='#fff7f7', workB='#f3dada', tint='#fcf3f3'),
 'Whiteprint':       dict(accent='#3b6ea5', topA='#ffffff', topB='#eef3f8', sideA='#ffffff', sideB='#f2f6fa', workA='#ffffff', workB='#e9f0f7', tint='#fafcfe'),
 'Xmas2008Blue':     dict(accent='#1e5aa8', topA='#1a3f78', topB='#2a5aa0', sideA='#e9f0fa', sideB='#d3e1f4', workA='#f3f7fd', workB='#d2e0f3', tint='#eef3fa'),
}

TEMPLATE = open(sys.argv[1], encoding='utf-8').read()

def palette(name, s):
    p = dict(s)
    acc = s['accent']
    p['name'] = name
    p['text'] = '#1f2933'
    p['accentDark'] = mix(acc, '#000000', 0.25)
    p['accentLight'] = mix(acc, '#ffffff', 0.82)
    p['window'] = s['tint']
    p['panel'] = mix(s['tint'], '#ffffff', 0.6)
    p['input'] = '#ffffff'
    p['border'] = mix(s['tint'], '#5b6b7b', 0.38)
    p['inputBorder'] = mix(s['tint'], '#5b6b7b', 0.45)
    p['grid'] = mix(s['tint'], '#5b6b7b', 0.2)
    p['altRow'] = mix(s['tint'], '#ffffff', 0.3)
    p['selection'] = mix(acc, '#ffffff', 0.55)
    p['selectionText'] = '#10161c'
    p['btnTop'] = '#ffffff'
    p['btnBottom'] = mix(s['tint'], '#8a99a8', 0.18)
    p['btnBorder'] = mix(s['tint'], '#5b6b7b', 0.5)
    p['hoverTop'] = mix(acc, '#ffffff', 0.9)
    p['hoverBottom'] = mix(acc, '#ffffff', 0.72)
    p['pressed'] = mix(acc, '#ffffff', 0.6)
    p['disabledBg'] = mix(s['tint'], '#d0d5da', 0.5)
    p['panel'] = mix(s['tint'], '#ffffff', 0.6)
    # greyed, yet 4.5:1 on the greyed field and on the window
    p['disabledText'] = readable('#8c96a0', [p['disabledBg'], s['tint'], p['panel'], '#ffffff'])
    p['warning'] = readable('#d0021b', [s['tint'], p['panel'], '#ffffff', p['disabledBg']])
    p['headTop'] = mix(s['tint'], '#ffffff', 0.7)
    p['headBottom'] = mix(s['tint'], '#8a99a8', 0.22)
    p['tabBg'] = mix(s['tint'], '#8a99a8', 0.14)
    p['scrollBg'] = mix(s['tint'], '#ffffff', 0.4)
    p['scrollHandle'] = mix(s['tint'], '#6b7b8b', 0.45)
    p['tipBg'] = '#fffbe6'
    darkTop = lum(mix(s['topA'], s['topB'], 0.5)) < 0.55
    darkSide = lum(mix(s['sideA'], s['sideB'], 0.5)) < 0.55
    p['topText'] = '#ffffff' if darkTop else '#22313f'
    p['topTitle'] = '#ffffff' if darkTop else mix(acc, '#000000', 0.2)
    p['topSub'] = rgba('#ffffff', 190) if darkTop else mix(acc, '#22313f', 0.5)
    p['topHover'] = rgba('#ffffff', 40) if darkTop else rgba(acc, 36)
    p['topHoverBorder'] = rgba('#ffffff', 90) if darkTop else rgba(acc, 110)
    p['topLine'] = mix(s['topB'], '#000000', 0.25) if darkTop else mix(s['topB'], '#5b6b7b', 0.35)
    p['sideText'] = '#eef3f8' if darkSide else '#22313f'
    p['sideHover'] = rgba('#ffffff', 34) if darkSide else rgba(acc, 30)
    p['sideChecked'] = acc if darkSide else rgba(acc, 230)
    p['sideCheckedText'] = '#ffffff'
    p['sideLine'] = mix(s['sideB'], '#000000', 0.3) if darkSide else mix(s['sideB'], '#5b6b7b', 0.3)
    p['sideCaption'] = rgba('#ffffff', 150) if darkSide else mix(acc, '#22313f', 0.55)
    p['card'] = rgba('#ffffff', 150)
    p['cardBorder'] = rgba('#ffffff', 230)
    p['groupTitle'] = mix(acc, '#000000', 0.3)
    p['panelTitle'] = mix(acc, '#000000', 0.35)
    p['panelSub'] = mix(acc, '#4a5560', 0.6)
    p['tileBg'] = rgba('#ffffff', 215)
    p['tileBorder'] = rgba(mix(s['tint'], '#5b6b7b', 0.4), 150)
    p['tileHover'] = mix(acc, '#ffffff', 0.86)
    p['tilePressed'] = mix(acc, '#ffffff', 0.7)
    p['tileText'] = '#22313f'
    p['stripBg'] = rgba('#ffffff', 120)
    p['footA'] = mix(s['topB'], s['tint'], 0.0) if darkTop else mix(s['tint'], '#ffffff', 0.3)
    p['footB'] = mix(s['topA'], s['topB'], 0.5) if darkTop else mix(s['tint'], '#8a99a8', 0.15)
    p['footText'] = '#ffffff' if darkTop else '#2a3845'
    p['footLink'] = mix(acc, '#ffffff', 0.55) if darkTop else p['accentDark']
    p['footA'] = behind(p['footA'], p['footText'])
    p['footB'] = behind(p['footB'], p['footText'])
    p['footLine'] = p['topLine']
    return p

# Text on its background, for every skin: 4.5:1 or better.
PAIRS = [('text', 'window'), ('text', 'panel'), ('text', 'input'), ('warning', 'window'), ('warning', 'panel'),
         ('warning', 'input'), ('disabledText', 'disabledBg'), ('disabledText', 'window'), ('disabledText', 'panel'),
         ('selectionText', 'selection'), ('tileText', 'tileHover'), ('footText', 'footA'), ('footText', 'footB')]

out = sys.argv[2]
for name, s in SKINS.items():
    text = TEMPLATE
    p = palette(name, s)
    for fg, bg in PAIRS:
        c = contrast(p[fg], p[bg])
        assert c >= 4.5, '%s: %s %s on %s %s is %.2f:1' % (name, fg, p[fg], bg, p[bg], c)
    for k in sorted(p, key=len, reverse=True):
        text = text.replace('@' + k + '@', p[k])
    assert '@' not in text, name
    with open(os.path.join(out, name + '.qss'), 'w', encoding='utf-8') as f:
        f.write(text)
print(len(SKINS))
