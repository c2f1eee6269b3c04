"""The courses of the content bundle beyond the first two: region courses, an introduction
to the skeleton, one course per learner role and one per animal species. Each unit is a list
of topics; each topic names the records it covers by item key."""

def M(*ids): return ["muscle:" + i for i in ids]
def B(*ids): return ["bone:" + i for i in ids]
def S(*ids): return ["structure:" + i for i in ids]
def V(*ids): return ["movement:" + i for i in ids]

def topic(id, title, items, **extra):
    t = {"id": id, "title": title, "items": items}
    t.update(extra)
    return t

def unit(id, title, *topics):
    return {"id": id, "title": title, "topics": list(topics)}

def course(id, title, mapped, units, body="the body that sets this syllabus", species=None, review="unreviewed",
           note=None, audience=None):
    c = {"id": id, "title": title, "mappedTo": mapped, "notEndorsedBy": body, "credit": "Veltrisa content team",
         "review": review, "units": units}
    if note: c["note"] = note
    if species: c["species"] = species
    if audience: c["audience"] = audience
    return c

# Units shared by several courses.
SHOULDER = unit("shoulder", "Shoulder girdle and shoulder",
    topic("shoulder_bones", "Bones of the shoulder girdle", B("clavicle", "scapula", "humerus")),
    topic("scapular_movers", "Muscles that move the scapula", M("trapezius", "levator_scapulae", "rhomboid_major", "rhomboid_minor", "serratus_anterior", "pectoralis_minor")),
    topic("rotator_cuff", "The rotator cuff", M("supraspinatus", "infraspinatus", "teres_minor", "subscapularis"), lesson=["lesson_rotator_cuff"]),
    topic("shoulder_movers", "Movers of the shoulder joint", M("deltoid", "pectoralis_major", "teres_major") + V("shoulder_abduction", "shoulder_flexion", "shoulder_lateral_rotation")))
ARM = unit("arm_forearm", "Arm and forearm",
    topic("arm_bones", "Bones of the arm and forearm", B("humerus", "radius", "ulna")),
    topic("arm_muscles", "Muscles of the arm", M("biceps_brachii", "coracobrachialis", "brachialis", "triceps_brachii", "anconeus") + V("elbow_flexion", "elbow_extension")),
    topic("forearm_flexors", "Anterior forearm", M("pronator_teres", "flexor_carpi_radialis", "palmaris_longus", "flexor_carpi_ulnaris", "flexor_digitorum_superficialis", "flexor_digitorum_profundus", "flexor_pollicis_longus", "pronator_quadratus") + V("forearm_supination")),
    topic("forearm_extensors", "Posterior forearm", M("brachioradialis", "extensor_carpi_radialis_longus", "extensor_carpi_radialis_brevis", "extensor_digitorum", "extensor_carpi_ulnaris", "supinator") + V("wrist_extension")),
    topic("arm_vessels", "Vessels of the upper limb", S("subclavian_artery", "axillary_artery", "brachial_artery", "radial_artery", "ulnar_artery")))
HAND = unit("wrist_hand", "Wrist and hand",
    topic("carpus", "Carpal bones", B("scaphoid", "lunate", "triquetrum", "pisiform", "trapezium", "trapezoid", "capitate", "hamate")),
    topic("hand_bones", "Metacarpals and phalanges", B("metacarpals", "phalanges_hand")),
    topic("thenar", "Thenar and hypothenar muscles", M("abductor_pollicis_brevis", "flexor_pollicis_brevis", "opponens_pollicis", "adductor_pollicis", "abductor_digiti_minimi_hand", "flexor_digiti_minimi_brevis_hand", "opponens_digiti_minimi_hand")),
    topic("hand_deep", "Lumbricals and interossei", M("lumbricals_hand", "dorsal_interossei_hand", "palmar_interossei_hand")))
HIP = unit("hip_gluteal", "Hip and gluteal region",
    topic("pelvis", "The hip bone", B("hip_bone", "sacrum", "femur")),
    topic("gluteal", "Gluteal muscles", M("gluteus_maximus", "gluteus_medius", "gluteus_minimus", "tensor_fasciae_latae") + V("hip_extension", "hip_abduction")),
    topic("lateral_rotators", "Deep lateral rotators", M("piriformis", "gemellus_superior", "obturator_internus", "gemellus_inferior", "quadratus_femoris", "obturator_externus")),
    topic("hip_flexors", "Hip flexors", M("iliacus", "psoas_major")))
THIGH = unit("thigh", "Thigh",
    topic("thigh_bones", "Femur and patella", B("femur", "patella")),
    topic("quadriceps", "Anterior thigh", M("sartorius", "rectus_femoris", "vastus_lateralis", "vastus_medialis", "vastus_intermedius") + V("knee_extension"), lesson=["lesson_quadriceps"]),
    topic("adductors", "Medial thigh", M("pectineus", "adductor_longus", "adductor_brevis", "adductor_magnus", "gracilis")),
    topic("hamstrings", "Posterior thigh", M("biceps_femoris", "semitendinosus", "semimembranosus"), lesson=["lesson_hamstrings"]),
    topic("thigh_vessels", "Vessels of the lower limb", S("iliac_arteries", "femoral_artery", "popliteal_artery", "tibial_arteries")))
LEG = unit("leg_foot", "Leg and foot",
    topic("leg_bones", "Bones of the leg", B("tibia", "fibula")),
    topic("leg_anterior", "Anterior and lateral leg", M("tibialis_anterior", "extensor_hallucis_longus", "extensor_digitorum_longus", "fibularis_tertius", "fibularis_longus", "fibularis_brevis") + V("ankle_dorsiflexion")),
    topic("leg_posterior", "Posterior leg", M("gastrocnemius", "plantaris", "soleus", "popliteus", "flexor_digitorum_longus", "flexor_hallucis_longus", "tibialis_posterior") + V("ankle_plantarflexion")),
    topic("tarsus", "Bones of the foot", B("talus", "calcaneus", "navicular", "cuboid", "medial_cuneiform", "intermediate_cuneiform", "lateral_cuneiform", "metatarsals", "phalanges_foot")),
    topic("sole", "Muscles of the sole", M("abductor_hallucis", "flexor_digitorum_brevis", "abductor_digiti_minimi_foot", "flexor_accessorius", "lumbricals_foot", "flexor_hallucis_brevis", "adductor_hallucis")))
SPINE = unit("spine", "Vertebral column",
    topic("vertebrae", "Vertebrae", B("atlas", "axis", "cervical_vertebrae", "thoracic_vertebrae", "lumbar_vertebrae", "sacrum") + S("intervertebral_discs")),
    topic("erector_spinae", "Deep back muscles", M("iliocostalis", "longissimus", "spinalis", "semispinalis", "rotatores", "interspinales", "intertransversarii")),
    topic("superficial_back", "Superficial back", M("trapezius", "levator_scapulae", "rhomboid_major", "rhomboid_minor", "serratus_posterior_superior", "serratus_posterior_inferior")))
THORAX = unit("thorax", "Thorax",
    topic("thoracic_cage", "The thoracic cage", B("sternum", "first_rib", "second_rib", "ribs_3_9", "ribs_10_12") + S("costal_cartilages")),
    topic("thoracic_wall", "Muscles of the thoracic wall", M("transversus_thoracis", "levatores_costarum", "serratus_anterior", "pectoralis_major", "pectoralis_minor")),
    topic("thoracic_organs", "Heart, lungs and great vessels", S("heart", "lungs_bronchi", "trachea", "esophagus", "aorta", "venae_cavae", "pulmonary_arteries", "coronary_arteries")))
ABDOMEN = unit("abdomen_pelvis", "Abdomen and pelvis",
    topic("abdominal_organs", "Abdominal organs", S("stomach", "small_intestine", "large_intestine", "liver", "biliary_tract", "pancreas", "spleen", "kidney")),
    topic("abdominal_vessels", "Abdominal vessels", S("celiac_trunk", "mesenteric_arteries", "renal_artery")),
    topic("pelvic_floor", "Pelvic floor", M("coccygeus", "levator_ani", "external_anal_sphincter") + B("hip_bone", "sacrum") + S("urinary_bladder")))
SKULL = unit("skull", "Skull",
    topic("cranium", "Bones of the cranium", B("frontal_bone", "parietal_bone", "temporal_bone", "occipital_bone", "sphenoid", "ethmoid")),
    topic("face", "Bones of the face", B("maxilla", "mandible", "zygomatic_bone", "nasal_bone", "lacrimal_bone", "palatine_bone", "vomer")),
    topic("brain", "The brain and its coverings", S("cerebrum", "cerebellum", "brainstem", "meninges", "cerebral_arteries")))
NECK = unit("neck", "Neck",
    topic("neck_bones", "Skeleton of the neck", B("atlas", "axis", "cervical_vertebrae", "hyoid")),
    topic("anterior_neck", "Anterior and lateral neck", M("platysma", "sternocleidomastoid", "scalenus_anterior", "scalenus_medius", "scalenus_posterior", "digastric", "stylohyoid", "mylohyoid") + V("neck_rotation")),
    topic("posterior_neck", "Back of the neck", M("splenius_capitis", "splenius_cervicis", "semispinalis_capitis", "rectus_capitis_posterior_major", "rectus_capitis_posterior_minor", "obliquus_capitis_superior", "obliquus_capitis_inferior")),
    topic("neck_vessels", "Vessels of the neck", S("common_carotid", "internal_carotid", "vertebral_artery", "jugular_veins")))
ORBIT_THROAT = unit("orbit_throat", "Orbit, pharynx and larynx",
    topic("orbit", "Muscles of the orbit", M("levator_palpebrae_superioris", "superior_rectus", "inferior_rectus", "medial_rectus", "lateral_rectus", "superior_oblique", "inferior_oblique") + V("eye_abduction") + S("eyeball")),
    topic("pharynx", "Pharynx and palate", M("superior_pharyngeal_constrictor", "middle_pharyngeal_constrictor", "inferior_pharyngeal_constrictor", "stylopharyngeus", "genioglossus", "hyoglossus", "levator_veli_palatini", "tensor_veli_palatini")),
    topic("larynx", "Larynx", M("cricothyroid", "posterior_crico_arytenoid", "lateral_crico_arytenoid", "transverse_arytenoid", "vocalis") + B("thyroid_cartilage", "cricoid_cartilage", "arytenoid_cartilages") + S("larynx")))
SKELETON_INTRO = [
    unit("axial", "The axial skeleton",
         topic("skull_overview", "The skull", B("frontal_bone", "parietal_bone", "temporal_bone", "occipital_bone", "maxilla", "mandible")),
         topic("column_overview", "The vertebral column", B("cervical_vertebrae", "thoracic_vertebrae", "lumbar_vertebrae", "sacrum")),
         topic("cage_overview", "The thoracic cage", B("sternum", "ribs_3_9", "ribs_10_12"))),
    unit("appendicular_upper", "The upper limb skeleton",
         topic("girdle_overview", "Shoulder girdle", B("clavicle", "scapula")),
         topic("limb_overview", "Arm, forearm and hand", B("humerus", "radius", "ulna", "metacarpals", "phalanges_hand"))),
    unit("appendicular_lower", "The lower limb skeleton",
         topic("pelvis_overview", "Pelvic girdle", B("hip_bone", "sacrum")),
         topic("leg_overview", "Thigh, leg and foot", B("femur", "patella", "tibia", "fibula", "talus", "calcaneus", "metatarsals"))),
    unit("bone_tissue", "Bone as a tissue",
         topic("bone_structure", "Compact and spongy bone", [], scope="histology", gap="the microscopic structure of bone (osteons, trabeculae)"),
         topic("joints_intro", "Kinds of joint", S("intervertebral_discs", "costal_cartilages"), note="Fibrous, cartilaginous and synovial joints: the model shows the cartilages between bones.")),
]

def dog_units():
    return [
        unit("dog_skeleton", "The dog's skeleton",
             topic("dog_axial", "Skull and vertebral column", ["animal:dog.skeletal.skull", "animal:dog.skeletal.vertebral_column"]),
             topic("dog_thoracic_limb", "Thoracic limb", ["animal:dog.skeletal.scapula", "animal:dog.skeletal.humerus", "animal:dog.skeletal.radius_ulna"], lesson=["lesson_dog_skeleton"]),
             topic("dog_pelvic_limb", "Pelvic limb", ["animal:dog.skeletal.pelvis", "animal:dog.skeletal.femur", "animal:dog.skeletal.tibia_fibula"])),
        unit("dog_viscera", "The dog's thoracic and abdominal organs",
             topic("dog_thorax", "Heart and lungs", ["animal:dog.visceral.heart", "animal:dog.visceral.lungs"]),
             topic("dog_abdomen", "Stomach and liver", ["animal:dog.visceral.stomach", "animal:dog.visceral.liver"])),
    ]

def cat_units():
    return [
        unit("cat_skeleton", "The cat's skeleton compared with the dog",
             topic("cat_limbs", "Limbs and clavicle", [], lesson=["lesson_cat_skeleton"], gap="a separate cat model: the dog model stands in for it"),
             topic("cat_reference", "Reference structures on the dog", ["animal:dog.skeletal.scapula", "animal:dog.skeletal.humerus", "animal:dog.skeletal.femur"])),
        unit("cat_viscera", "The cat's organs",
             topic("cat_organs", "Heart, lungs and abdomen", ["animal:dog.visceral.heart", "animal:dog.visceral.lungs", "animal:dog.visceral.liver"],
                   note="Shown on the dog model; the organs lie in the same places in the cat.")),
    ]

COURSES = [
    course("intro-skeleton", "Introduction to the human skeleton", "An introductory anatomy syllabus: the skeleton", SKELETON_INTRO, review="reviewed"),
    course("upper-limb", "Upper limb", "A regional gross anatomy syllabus: the upper limb", [SHOULDER, ARM, HAND], review="reviewed"),
    course("lower-limb", "Lower limb", "A regional gross anatomy syllabus: the lower limb", [HIP, THIGH, LEG], review="reviewed"),
    course("trunk-back", "Trunk and back", "A regional gross anatomy syllabus: back, thorax, abdomen and pelvis", [SPINE, THORAX, ABDOMEN], review="reviewed"),
    course("head-neck", "Head and neck", "A regional gross anatomy syllabus: head and neck", [SKULL, NECK, ORBIT_THROAT], review="reviewed"),
    course("medicine", "Gross anatomy for medicine", "A medical school gross anatomy course", [SHOULDER, ARM, HAND, HIP, THIGH, LEG, SPINE, THORAX, ABDOMEN, SKULL, NECK, ORBIT_THROAT],
           body="any medical school"),
    course("college-ap", "College anatomy and physiology", "A college anatomy and physiology course",
           SKELETON_INTRO[:3] + [SHOULDER, HIP, THORAX, ABDOMEN], body="any college board"),
    course("teas-hesi", "Nursing entrance exam: anatomy", "The anatomy part of nursing entrance exams", SKELETON_INTRO[:3] + [THORAX, ABDOMEN],
           body="the nursing exam providers"),
    course("a-level-pe-ocr", "A-level physical education: anatomy", "An A-level physical education specification", [SHOULDER, HIP, THIGH, LEG],
           body="the awarding body"),
    course("gcse-pe-aqa", "GCSE physical education: the body", "A GCSE physical education specification", SKELETON_INTRO[:3] + [THIGH],
           body="the awarding body"),
    course("uk-fitness-l3", "Level 3 fitness instructing: anatomy", "A level 3 fitness instructing qualification", [SHOULDER, SPINE, HIP, THIGH, LEG],
           body="the qualification's awarding body"),
    course("pt-cert-us", "Personal trainer certification: anatomy", "A personal trainer certification exam", [SHOULDER, ARM, SPINE, HIP, THIGH, LEG],
           body="the certifying agency"),
    course("mblex", "Massage licensing exam: anatomy", "A massage therapy licensing exam", [SHOULDER, ARM, SPINE, NECK, HIP, THIGH, LEG],
           body="the licensing board"),
    course("vtne", "Veterinary technician exam: dog anatomy", "A veterinary technician national exam", dog_units(), species=["dog"],
           body="the veterinary exam board"),
    course("acmgen314", "Companion animal anatomy (university module)", "A university companion animal anatomy module", dog_units() + cat_units(),
           species=["dog", "cat"], body="any university"),
    course("dog-anatomy", "Dog anatomy", "An introductory veterinary anatomy syllabus: the dog", dog_units(), species=["dog"], review="reviewed"),
    course("cat-anatomy", "Cat anatomy", "An introductory veterinary anatomy syllabus: the cat", cat_units(), species=["cat"], review="reviewed"),
]
