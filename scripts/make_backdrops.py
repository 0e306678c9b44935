#!/usr/bin/env python3
"""Writes the backdrop templates Assets/Prefabs/Backdrops/{Yard,Skyline,Room}.json.

Their large faces toward the camera are drawn unlit in the colour the level view's sun gives them,
and the shade their own pieces cast is drawn as darker strips: a rasteriser in software pays for
every lit pixel. The colours come from the Backdrop* materials and the sun below (keep it in step
with Prefabs/Level/LevelView.json and the renderer's ambient). Usage: scripts/make_backdrops.py
"""
import os
import json, re

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets"))
# The level view's sun: light travels along L; a face with normal n gets ambient + sun * max(n.-L, 0).
AMB=(0.42,0.43,0.46); SUN=(1,0.97,0.9); L=(-0.32,-0.77,0.56)
def lit(c, n):
    nl=max(0.0,-(n[0]*L[0]+n[1]*L[1]+n[2]*L[2]))
    return [round(c[i]*(AMB[i]+SUN[i]*nl),3) for i in range(3)]
def shade(c): return [round(c[i]*AMB[i],3) for i in range(3)]
FRONT=(0,0,-1)
def mat_of(path): return json.load(open(path))
def flat(color, tex=None, tiling=None):
    m={"color":color,"shader":"Unlit"}
    if tex: m["mainTexture"]=tex
    if tiling: m["floats"]={"_Tiling":tiling}
    return m
def box(name, center, size, material, cast=True, recv=None):
    r={"type":"MeshRenderer","material":material,"castShadows":cast}
    if recv is not None: r["receiveShadows"]=recv
    return {"name":name,"position":center,"scale":size,"components":[{"type":"MeshFilter","mesh":"Box"},r]}
def save(fname, comment, children):
    t={"comment":comment,"root":{"name":"Backdrop","children":children}}
    s=json.dumps(t, indent=2)
    s=re.sub(r'\[\s*([-0-9.e]+),\s*([-0-9.e]+),\s*([-0-9.e]+)\s*\]', r'[\1, \2, \3]', s)
    open(f"Prefabs/Backdrops/{fname}.json","w").write(s+"\n")
M="Materials/"
brick=mat_of(M+"BackdropBrick.json")["color"]; plaster=mat_of(M+"BackdropPlaster.json")["color"]
BAKED=(" Its large faces toward the camera are drawn unlit in the colour the level's sun gives them, and the"
       " shade its own pieces cast on them is drawn as darker strips: a rasteriser in software pays for"
       " every lit pixel. Drawn only: nothing in it is solid.")

# Yard
ch=[box("Paving",[0,-0.25,5.25],[28,0.5,6.5],M+"BackdropPaving.json",False)]
for i,x in enumerate([-8.8,-4.4,0,4.4,8.8]):
    ch.append(box(f"Wall{i+1}",[x,4.25,8.8],[4.4,9.5,0.6],flat(lit(brick,FRONT),"Bricks",4),False,False))
for i,x in enumerate([-6.6,-2.2,2.2,6.6]):
    ch.append(box(f"Pilaster{i+1}",[x,4.75,8.25],[0.7,9.5,0.5],M+"BackdropStone.json"))
    # its shade on the wall: 0.5 deep, the sun from the right and above
    w=0.5*0.57; top=9.5-0.5*1.375
    ch.append(box(f"PilasterShade{i+1}",[x-0.35-w/2,top/2,8.49],[w,top,0.02],flat(shade(brick),"Bricks",4),False,False))
ch.append(box("Coping",[0,9.2,8.7],[28,0.4,1.0],M+"BackdropStone.json"))
ch.append(box("CopingShade",[0,8.8,8.48],[28,0.4,0.02],flat(shade(brick),"Bricks",4),False,False))
save("Yard","A yard behind the play plane: paving, and a brick wall with stone pilasters under the open sky."+BAKED,ch)

# Skyline: house fronts unlit and hazier with distance, the side toward the camera in its light.
ch=[box("Street",[0,-0.25,6],[32,0.5,8],M+"BackdropAsphalt.json",False),
    box("Kerb",[0,0.3,10.4],[32,0.6,0.8],M+"BackdropStone.json")]
houses=[(-10.0,4.5,14,13.0,"Grey"),(-6.2,4.0,8,11.5,"Sand"),(-2.4,3.6,11,17.5,"Slate"),(1.4,4.2,7,12.5,"Brown"),
        (5.0,3.4,10,15.0,"Sand"),(8.6,4.2,6.5,11.5,"Slate"),(12.0,3.8,12,13.5,"Grey")]
sky=(0.62,0.78,0.95)
for i,(x,w,h,z,c) in enumerate(houses):
    base=mat_of(M+f"BackdropFacade{c}.json")["color"]
    haze=min(0.45,(z-11.5)*0.06)
    front=[round(lit(base,FRONT)[k]*(1-haze)+sky[k]*haze,3) for k in range(3)]
    ch.append(box(f"House{i+1}",[x,h/2,z+1.5],[w,h,3],flat(front,"Windows"),True,False))
    # the side the camera sees: +x for houses left of it (in the sun), -x right of it (in shade)
    side=(1,0,0) if x<0 else (-1,0,0)
    col=lit(base,side) if side[0]>0 else shade(base)
    col=[round(col[k]*(1-haze)+sky[k]*haze,3) for k in range(3)]
    sx=x+side[0]*(w/2+0.005)
    ch.append(box(f"House{i+1}Side",[sx,h/2,z+1.5],[0.01,h,3],flat(col),False,False))
save("Skyline","A town behind the play plane: a street, a kerb and houses at different depths against the sky, the farther ones hazier."+BAKED,ch)

# Room
ch=[box("Floorboards",[0,-0.25,5.5],[28,0.5,7],M+"BackdropFloorboards.json",False),
    box("BackWall",[0,8.25,9.25],[28,17.5,0.5],flat(lit(plaster,FRONT),"Noise"),False,False),
    box("Skirting",[0,0.2,8.95],[28,0.4,0.1],M+"BackdropWood.json"),
    box("WindowFrame",[1.6,7.0,8.95],[3.4,3.8,0.1],M+"BackdropWood.json"),
    box("WindowPane",[1.6,7.0,8.88],[3.0,3.4,0.05],M+"BackdropWindow.json",False)]
for name,x in (("PillarLeft",-3.4),("PillarRight",5.2)):
    ch.append(box(name,[x,8.25,8.45],[1.0,17.5,0.9],M+"BackdropPillar.json"))
    w=1.0*0.57
    ch.append(box(name+"Shade",[x-0.5-w/2,8.25,8.99],[w,17.5,0.02],flat(shade(plaster),"Noise"),False,False))
ch.append(box("Beam",[0,13.3,8.4],[28,0.7,1.0],M+"BackdropWood.json"))
ch.append(box("BeamShade",[0,12.95-0.7,8.99],[28,1.4,0.02],flat(shade(plaster),"Noise"),False,False))
save("Room","A room behind the play plane: floorboards, a plastered wall with a window, two pillars and a ceiling beam."+BAKED,ch)
