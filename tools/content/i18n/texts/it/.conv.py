import sys, re, pathlib
B = pathlib.Path('/work/main/tools/content/i18n/texts')
def ref(group):
    out = []; where = None
    for l in (B/'en'/f'{group}.texts').read_text(encoding='utf8').splitlines():
        if l.startswith('# ') and ' = ' not in l: where = l[2:]
        m = re.match(r'^([0-9a-f]{12}) = (.*)$', l)
        if m: out.append((m.group(1), m.group(2), where))
    return out
a = sys.argv
if a[1] == 'show':
    r = ref(a[2]); s, e = int(a[3]), int(a[4])
    for i in range(s, min(e, len(r)) + 1):
        k, t, w = r[i-1]
        w = w.replace('muscle ', '').replace(' · ', '·')
        print(f'{i} [{w}] {t}')
    sys.exit()
group, code, n = a[1], a[2], a[3]
r = ref(group); seen = {}; lines = []
for l in sys.stdin.read().splitlines():
    l = l.strip()
    if not l: continue
    m = re.match(r'^(\d+) (.+)$', l)
    if not m: sys.exit(f'bad line: {l[:60]}')
    i = int(m.group(1)); t = m.group(2).strip()
    if i < 1 or i > len(r): sys.exit(f'bad index {i}')
    if i in seen: sys.exit(f'dup index {i}')
    seen[i] = 1
    lines.append(f'{r[i-1][0]} = {t}')
p = B/code/f'{group}.{n}.texts'
p.write_text('\n'.join(lines) + '\n', encoding='utf8')
print(f'{p.name}: {len(lines)} lines, idx {min(seen)}-{max(seen)}')
