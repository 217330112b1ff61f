// The sheet as the game's pages draw it: to scale in sheet metres, seen from
// above by a viewer at the delivering end (the back of the sheet at the top,
// stones travelling up the picture), in a house view and a whole-sheet view,
// with the stones numbered in their team's colours, each shot animated along
// its trace and a player's call marked where it aimed. Shared by the replay
// page and the page of a person's seat.
'use strict';

// An SVG element `name` with `attrs`, appended to `parent` when given.
function svgElement(name, attrs, parent) {
    const node = document.createElementNS('http://www.w3.org/2000/svg', name);
    for (const key in attrs)
        node.setAttribute(key, attrs[key]);
    if (parent) parent.appendChild(node);
    return node;
}

// A player's call (its INFO: kind, target, stone, spin, weight) in a
// curler's words: the kind of shot, the stone it plays on or where it is to
// stop, the turn and the weight.
function callText(info, sheet) {
    let text = info.kind || 'shot';
    if (info.stone !== undefined) {
        text += ' on stone ' + info.stone;
    } else if (info.target) {
        const dx = info.target[0] - sheet.tee[0], dy = info.target[1] - sheet.tee[1];
        const d = Math.hypot(dx, dy);
        text += ' to ' + (d < sheet.house_radius ? d.toFixed(2) + ' m from the tee'
                          : dy > 0               ? (dy).toFixed(2) + ' m in front of the tee line'
                                                 : (-dy).toFixed(2) + ' m behind the tee line');
    }
    if (info.spin !== undefined)
        text += ', ' + (info.spin === 0 ? 'clockwise' : 'counter-clockwise');
    if (info.weight !== undefined) {
        text += ', ' + (info.weight > 0 ? 'weight ' + info.weight.toFixed(2) + ' m past the target'
                                        : 'draw weight');
    }
    return text;
}

// Draws the sheet `sheet` (the pages' sheet measures) in `paint` (their
// colours) into the two SVG elements, and returns what moves the stones.
function makeSheetViews(sheet, paint, houseSvg, overviewSvg) {
    const R = sheet.stone_radius;
    // The house view runs from just behind the back line to just past the hog
    // line, so the stones and their numbers are as large as the screen allows;
    // the overview shows the whole sheet down to the hack.
    const HOUSE_TOP = sheet.back_line - 0.45;
    const HOUSE_BOTTOM = sheet.hog_line + 0.45;
    const SHEET_END = sheet.hack + 0.6;
    const BAND = paint.band_share * R; // the dark granite band around each stone

    // Where sheet x lies across the picture. The sheet's frame is a top view
    // with stones travelling toward smaller y; seen from the delivering end, as
    // the thrower sees it, larger x lies to the left, so the picture runs x from
    // right to left and a clockwise stone curls to the right as it does on ice.
    function across(x) { return sheet.width - x; }

    function other(side) { return side === 'A' ? 'B' : 'A'; }

    // The side that delivers `slot`: the hammer throws the odd stones.
    function sideOfSlot(hammer, slot) { return slot % 2 === 1 ? hammer : other(hammer); }

    const el = svgElement;

    // The rings of a house centred at `tee_y`, in the pictures' colours.
    function drawRings(svg, teeY, cls) {
        sheet.rings.forEach(function(r, i) {
            el('circle', {
                class : cls,
                'data-ring' : i,
                cx : across(sheet.tee[0]),
                cy : teeY,
                r : r,
                fill : paint.rings[i],
                stroke : paint.ring_edge,
                'stroke-width' : 0.012
            },
               svg);
        });
    }

    // The ice, the rings and the lines of the sheet from `top` to `bottom`,
    // with a circle per slot for the stones; returns the view's parts.
    // `labels`: the house view, with the lines named and the stones numbered.
    function drawSheet(svg, top, bottom, labels) {
        const pad = 0.12;
        svg.setAttribute(
            'viewBox', [ -pad, top - pad, sheet.width + 2 * pad, bottom - top + 2 * pad ].join(' '));
        el('rect',
           {class : 'ice', x : 0, y : 0, width : sheet.width, height : bottom, fill : paint.ice},
           svg);
        drawRings(svg, sheet.tee[1], 'ring');
        if (bottom > sheet.far_tee) drawRings(svg, sheet.far_tee, 'far-ring');
        const line = function(cls, y, w, name) {
            el('line', {
                class : 'line ' + cls,
                x1 : 0,
                y1 : y,
                x2 : sheet.width,
                y2 : y,
                stroke : paint.line,
                'stroke-width' : w
            },
               svg);
            if (labels && name) {
                el('text', {class : 'line-label', x : sheet.width - 0.05, y : y - 0.06}, svg)
                    .textContent = name;
            }
        };
        el('line', {
            class : 'line centre-line',
            x1 : across(sheet.tee[0]),
            y1 : 0,
            x2 : across(sheet.tee[0]),
            y2 : bottom,
            stroke : paint.line,
            'stroke-width' : 0.015
        },
           svg);
        line('back-line', sheet.back_line, 0.015, 'back line');
        line('tee-line', sheet.tee[1], 0.015, 'tee line');
        line('hog-line', sheet.hog_line, 0.1, 'hog line');
        if (bottom > sheet.release[1]) {
            line('release-line', sheet.release[1], 0.1, null);
            line('far-tee-line', sheet.far_tee, 0.015, null);
            line('far-back-line', sheet.far_back_line, 0.015, null);
        }
        if (bottom > sheet.hack) {
            // The hack: two footholds either side of the centre line.
            [ -0.23, 0.08 ].forEach(function(dx) {
                el('rect', {
                    class : 'hack',
                    x : across(sheet.tee[0]) + dx,
                    y : sheet.hack - 0.1,
                    width : 0.15,
                    height : 0.2,
                    fill : paint.line
                },
                   svg);
            });
        }
        const aim = el('g', {class : 'aim'}, svg);
        const trails = el('g', {class : 'trails'}, svg);
        const group = el('g', {class : 'stones'}, svg);
        const stones = [];
        for (let slot = 0; slot < 16; ++slot) {
            const g = el('g', {visibility : 'hidden'}, group);
            const mark = el('circle', {
                class : 'delivered-mark',
                r : R + 0.06,
                fill : 'none',
                stroke : paint.line,
                'stroke-width' : 0.03,
                'stroke-dasharray' : '0.07 0.05',
                visibility : 'hidden'
            },
                            g);
            // The stroke is centred on the circle's edge: the stone's outer edge
            // stays at its radius.
            const c = el('circle', {
                class : 'stone',
                r : R - BAND / 2,
                stroke : paint.band,
                'stroke-width' : BAND,
                'data-slot' : slot
            },
                         g);
            let t = null;
            if (labels) {
                t = el('text', {class : 'stone-label'}, g);
                t.textContent = String(slot);
            }
            stones.push({g : g, circle : c, label : t, mark : mark});
        }
        return {svg : svg, aim : aim, trails : trails, stones : stones};
    }

    const views = [
        drawSheet(houseSvg, HOUSE_TOP, HOUSE_BOTTOM, true),
        drawSheet(overviewSvg, 0, SHEET_END, false),
    ];
    let animation = null; // { raf } while a shot is moving

    // Where a player said its shot was aimed (its INFO): a ring and cross at
    // the target on the house view and, once the stone is at rest, a dashed
    // line from there to where it stopped. Above the stones, so a stone on
    // the target does not hide it.
    const callMark = (function() {
        const g = el('g', {class : 'call-aim', visibility : 'hidden'}, views[0].svg);
        const style = {fill : 'none', stroke : '#222', 'stroke-width' : 0.02};
        const gap =
            el('line', Object.assign({class : 'aim-gap', 'stroke-dasharray' : '0.06 0.04'}, style), g);
        const ring = el('circle', Object.assign({class : 'aim-ring', r : R}, style), g);
        const cross = [ el('line', style, g), el('line', style, g) ];
        return {g : g, gap : gap, ring : ring, cross : cross};
    })();

    // Marks `target` ([x, y] in sheet metres; null hides the mark), with the
    // line to `rest`, where the stone stopped, when given.
    function showCall(target, rest) {
        const m = callMark;
        if (!target) {
            m.g.setAttribute('visibility', 'hidden');
            return;
        }
        const x = across(target[0]), y = target[1];
        m.g.setAttribute('visibility', 'visible');
        m.g.setAttribute('data-x', target[0]);
        m.g.setAttribute('data-y', target[1]);
        m.ring.setAttribute('cx', x);
        m.ring.setAttribute('cy', y);
        const arm = R * 1.4;
        [[ arm, 0 ], [ 0, arm ]].forEach(function(d, i) {
            const line = m.cross[i];
            line.setAttribute('x1', x - d[0]);
            line.setAttribute('y1', y - d[1]);
            line.setAttribute('x2', x + d[0]);
            line.setAttribute('y2', y + d[1]);
        });
        m.gap.setAttribute('visibility', rest ? 'visible' : 'hidden');
        if (rest) {
            m.gap.setAttribute('x1', x);
            m.gap.setAttribute('y1', y);
            m.gap.setAttribute('x2', across(rest[0]));
            m.gap.setAttribute('y2', rest[1]);
        }
    }

    // The target marked now, [x, y], or null.
    function callShown() {
        const g = callMark.g;
        if (g.getAttribute('visibility') !== 'visible') return null;
        return [ Number(g.getAttribute('data-x')), Number(g.getAttribute('data-y')) ];
    }

    // Puts the stones of an end whose hammer is `hammer` at `positions`
    // (16 [x, y]), the delivered one marked.
    function render(hammer, positions, delivered) {
        views.forEach(function(view) {
            view.stones.forEach(function(s, slot) {
                const p = positions[slot];
                const visible = !(p[0] === 0 && p[1] === 0);
                s.g.setAttribute('visibility', visible ? 'visible' : 'hidden');
                // A child's own "visible" would show through a hidden group.
                s.mark.setAttribute('visibility',
                                    visible && slot === delivered ? 'visible' : 'hidden');
                if (!visible) return;
                const side = sideOfSlot(hammer, slot);
                s.circle.setAttribute('cx', across(p[0]));
                s.circle.setAttribute('cy', p[1]);
                s.circle.setAttribute('data-x', p[0]);
                s.circle.setAttribute('data-y', p[1]);
                s.circle.setAttribute('data-side', side);
                s.circle.setAttribute('fill', paint[side]);
                s.circle.setAttribute('class',
                                      'stone ' + side + (slot === delivered ? ' delivered' : ''));
                s.mark.setAttribute('cx', across(p[0]));
                s.mark.setAttribute('cy', p[1]);
                if (s.label) {
                    s.label.setAttribute('x', across(p[0]));
                    s.label.setAttribute('y', p[1]);
                    s.label.setAttribute('fill', paint['label_' + side]);
                }
            });
        });
    }

    // The paths of `motion` up to frame `upTo` into each view's group `layer`
    // ('trails' for the shot played, 'aim' for the aiming aid), `style` their
    // look; a null motion clears the layer.
    function drawPaths(layer, motion, upTo, style) {
        views.forEach(function(view) {
            const group = view[layer];
            while (group.firstChild)
                group.removeChild(group.firstChild);
            if (!motion) return;
            motion.paths.forEach(function(path) {
                const points = [];
                for (let k = 0; k <= upTo && 2 * k + 1 < path.xy.length; ++k) {
                    const x = path.xy[2 * k], y = path.xy[2 * k + 1];
                    if (x === 0 && y === 0) break;
                    points.push(across(x / 1000) + ',' + y / 1000);
                }
                if (points.length > 1) {
                    const attrs = {
                        class : style.cls,
                        'data-slot' : path.slot,
                        points : points.join(' '),
                        fill : 'none',
                        stroke : style.stroke,
                        'stroke-width' : style.width,
                        'stroke-opacity' : style.opacity
                    };
                    if (style.dash) attrs['stroke-dasharray'] = style.dash;
                    el('polyline', attrs, group);
                }
            });
        });
    }

    const TRAIL = {cls : 'trail', stroke : '#555', width : 0.02, opacity : 0.45};

    // The faint paths of the moving stones up to frame `upTo`.
    function renderTrails(motion, upTo) { drawPaths('trails', motion, upTo, TRAIL); }

    function stop() {
        if (animation) {
            cancelAnimationFrame(animation.raf);
            animation = null;
        }
    }

    // The stones as a shot left them (`after`), with its whole trail.
    function settle(hammer, after, motion, delivered) {
        render(hammer, after.map(function(p) { return p.slice(); }), delivered);
        renderTrails(motion, motion ? motion.t.length - 1 : 0);
    }

    // Plays a shot along `motion` from the stones `before` to those `after`,
    // `speed` times as fast as on the ice, then calls `done`; each frame's
    // stones go to `onFrame` when given.
    function animate(hammer, before, after, motion, delivered, speed, done, onFrame) {
        stop();
        if (!motion || motion.t.length < 2 || !(speed > 0)) {
            settle(hammer, after, motion, delivered);
            if (done) done();
            return;
        }
        const times = motion.t;
        const last = times[times.length - 1];
        let frame = 0;
        let start = null;
        const step = function(now) {
            if (start === null) start = now;
            const t = ((now - start) / 1000) * speed;
            if (t >= last) {
                animation = null;
                settle(hammer, after, motion, delivered);
                if (onFrame) onFrame(after);
                if (done) done();
                return;
            }
            while (frame + 1 < times.length - 1 && times[frame + 1] <= t)
                ++frame;
            const span = times[frame + 1] - times[frame];
            const a = span > 0 ? Math.min(1, Math.max(0, (t - times[frame]) / span)) : 0;
            const positions = before.map(function(p) { return p.slice(); });
            motion.paths.forEach(function(path) {
                const x0 = path.xy[2 * frame], y0 = path.xy[2 * frame + 1];
                const x1 = path.xy[2 * frame + 2], y1 = path.xy[2 * frame + 3];
                if (x0 === 0 && y0 === 0) {
                    positions[path.slot] = [ 0, 0 ];
                } else if (x1 === 0 && y1 === 0) {
                    positions[path.slot] = [ x0 / 1000, y0 / 1000 ];
                } else {
                    positions[path.slot] =
                        [ (x0 + a * (x1 - x0)) / 1000, (y0 + a * (y1 - y0)) / 1000 ];
                }
            });
            render(hammer, positions, delivered);
            renderTrails(motion, frame);
            if (onFrame) onFrame(positions);
            animation.raf = requestAnimationFrame(step);
        };
        animation = {raf : requestAnimationFrame(step)};
    }

    // The sheet point under a click on the house view, in sheet metres.
    function sheetPoint(event) {
        const svg = views[0].svg;
        const pt = svg.createSVGPoint();
        pt.x = event.clientX;
        pt.y = event.clientY;
        const p = pt.matrixTransform(svg.getScreenCTM().inverse());
        return {x : sheet.width - p.x, y : p.y};
    }

    return {
        render : render,
        renderTrails : renderTrails,
        drawPaths : drawPaths,
        settle : settle,
        animate : animate,
        stop : stop,
        animating : function() { return animation !== null; },
        sideOfSlot : sideOfSlot,
        sheetPoint : sheetPoint,
        showCall : showCall,
        callShown : callShown,
        houseSvg : houseSvg,
    };
}
