# Conditions, courses, close-up models, branch trees and the animal content, written by hand.
AREAS = ["Shoulder", "Elbow and forearm", "Wrist and hand", "Hip and thigh", "Knee", "Ankle and foot", "Back", "Neck", "Head", "Abdomen"]

def C(id, name, syn, area, view, summary, muscles, bones, structures, landmarks, symptoms, causes, assessment, management, stretch, strengthen, red):
    return {"id": id, "name": name, "synonyms": syn, "area": area, "view": view, "summary": summary, "muscles": muscles, "bones": bones,
            "structures": structures, "landmarks": [{"bone": b, "name": n} for b, n in landmarks], "symptoms": symptoms, "causes": causes,
            "assessment": assessment, "management": management, "stretch": stretch, "strengthen": strengthen, "redFlags": red}

CONDITIONS = [
 C("rotator_cuff_tendinopathy", "Rotator cuff tendinopathy", ["Subacromial pain syndrome", "Shoulder impingement"], "Shoulder", "lateral",
   "Pain from the tendons of the rotator cuff, most often supraspinatus, as they pass under the acromion.",
   ["supraspinatus", "infraspinatus", "deltoid"], ["scapula", "humerus"], [], [("humerus", "Greater tubercle"), ("scapula", "Acromion")],
   ["Ache over the outer upper arm", "Pain lifting the arm between about 60 and 120 degrees", "Night pain lying on the shoulder"],
   ["Repeated overhead work or sport", "Age-related tendon change", "Weak scapular control"],
   ["Painful arc on abduction", "Pain on resisted abduction and external rotation", "Strength compared with the other side"],
   ["Relative rest from painful overhead loading", "Progressive loading exercise for the cuff and scapular muscles", "Pain relief as advised by a clinician"],
   ["pectoralis_minor"], ["supraspinatus", "infraspinatus", "serratus_anterior", "trapezius"],
   ["Sudden loss of the ability to lift the arm after an injury", "Fever with a hot swollen joint", "Pain with breathlessness or chest pain"]),
 C("lateral_epicondylalgia", "Lateral epicondylalgia", ["Tennis elbow"], "Elbow and forearm", "lateral",
   "Pain at the common extensor origin on the lateral epicondyle, mainly from the tendon of extensor carpi radialis brevis.",
   ["extensor_carpi_radialis_brevis", "extensor_digitorum"], ["humerus"], [], [("humerus", "Lateral epicondyle")],
   ["Pain on the outside of the elbow", "Pain when gripping or lifting with the palm down"], ["Repeated gripping and wrist extension"],
   ["Tenderness over the lateral epicondyle", "Pain on resisted wrist extension with the elbow straight"],
   ["Load management", "Progressive wrist extensor strengthening"], ["extensor_carpi_radialis_brevis"], ["extensor_carpi_radialis_brevis", "extensor_carpi_radialis_longus"],
   ["Locking or loss of elbow movement", "Numbness in the hand"]),
 C("carpal_tunnel_syndrome", "Carpal tunnel syndrome", ["Median nerve compression at the wrist"], "Wrist and hand", "anterior",
   "Compression of the median nerve under the flexor retinaculum at the wrist.",
   ["abductor_pollicis_brevis", "opponens_pollicis"], ["scaphoid", "hamate", "pisiform", "trapezium"], ["fascial_bands"], [("hamate", "Hook of hamate")],
   ["Tingling of the thumb, index and middle fingers, often at night", "Clumsiness and weak grip"],
   ["Repetitive wrist flexion", "Pregnancy", "Diabetes and hypothyroidism"],
   ["Phalen and Tinel tests", "Thenar wasting", "Nerve conduction studies"], ["Night splint in a neutral wrist position", "Surgical release when severe"], [], [],
   ["Constant numbness with thenar wasting", "Symptoms in both hands with neck pain or leg symptoms"]),
 C("hamstring_strain", "Hamstring strain", ["Pulled hamstring"], "Hip and thigh", "posterior",
   "A tear of hamstring muscle fibres, most often in the long head of biceps femoris during sprinting.",
   ["biceps_femoris", "semitendinosus", "semimembranosus"], ["hip_bone", "femur"], [], [("hip_bone", "Ischial tuberosity")],
   ["Sudden sharp pain at the back of the thigh", "Bruising", "Pain on stretching or contracting the hamstrings"],
   ["High-speed running", "Previous hamstring injury", "Fatigue"], ["Palpation of the tender point", "Pain on resisted knee flexion"],
   ["Graded rehabilitation with eccentric strengthening", "Gradual return to running"], ["biceps_femoris"], ["biceps_femoris", "semitendinosus"],
   ["A palpable gap near the ischial tuberosity", "Numbness in the leg"]),
 C("patellofemoral_pain", "Patellofemoral pain", ["Runner's knee"], "Knee", "anterior",
   "Pain around or behind the patella when the patellofemoral joint is loaded.",
   ["vastus_medialis", "rectus_femoris", "gluteus_medius"], ["patella", "femur"], [], [("patella", "Apex of patella")],
   ["Pain climbing stairs or squatting", "Pain after sitting for long"], ["Sudden increase in training", "Weak hip and thigh muscles"],
   ["Pain on squatting", "Palpation around the patella"], ["Load management", "Hip and knee strengthening"], ["rectus_femoris"], ["vastus_medialis", "gluteus_medius"],
   ["A hot swollen knee", "Locking or giving way after an injury"]),
 C("achilles_tendinopathy", "Achilles tendinopathy", ["Calcaneal tendinopathy"], "Ankle and foot", "posterior",
   "Pain and thickening of the calcaneal tendon, usually 2 to 6 cm above its insertion.",
   ["gastrocnemius", "soleus"], ["calcaneus"], ["calcaneal_tendon"], [("calcaneus", "Calcaneal tuberosity")],
   ["Morning stiffness at the back of the heel", "Pain at the start of activity"], ["Increase in running load", "Stiff calf muscles"],
   ["Tender thickening of the tendon", "Single-leg heel raises"], ["Progressive calf loading", "Temporary load reduction"], ["gastrocnemius", "soleus"], ["gastrocnemius", "soleus"],
   ["A sudden snap with inability to rise on the toes (rupture)"]),
 C("lateral_ankle_sprain", "Lateral ankle sprain", ["Inversion sprain"], "Ankle and foot", "lateral",
   "An injury to the lateral ligaments of the ankle when the foot turns inwards.",
   ["fibularis_longus", "fibularis_brevis"], ["fibula", "talus", "calcaneus"], [], [("fibula", "Lateral malleolus")],
   ["Pain and swelling in front of and below the lateral malleolus", "Bruising"], ["Landing on an inverted foot"],
   ["Ottawa ankle rules to decide on an X-ray", "Ligament stress tests after the acute phase"], ["Early protected weight-bearing", "Balance and evertor training"],
   [], ["fibularis_longus", "fibularis_brevis"], ["Inability to bear weight for four steps", "Bone tenderness at the back of either malleolus"]),
 C("low_back_pain", "Non-specific low back pain", ["Lumbago"], "Back", "posterior",
   "Pain in the lower back without a specific serious cause; most episodes settle within weeks.",
   ["iliocostalis", "longissimus", "psoas_major"], ["lumbar_vertebrae", "sacrum"], ["intervertebral_discs"], [],
   ["Pain and stiffness in the lower back", "Pain worse with some movements"], ["Lifting, sustained postures, deconditioning, stress"],
   ["History and examination to exclude serious causes"], ["Staying active", "Exercise therapy", "Reassurance"], ["psoas_major"], ["iliocostalis", "longissimus", "gluteus_maximus"],
   ["Numbness around the anus or genitals, bladder or bowel changes", "Weight loss, fever or a history of cancer", "Progressive leg weakness"]),
 C("lumbar_disc_herniation", "Lumbar disc herniation with radiculopathy", ["Sciatica"], "Back", "posterior",
   "A prolapse of the nucleus pulposus that irritates a lumbar nerve root, giving pain down the leg.",
   ["iliocostalis"], ["lumbar_vertebrae"], ["intervertebral_discs"], [],
   ["Leg pain below the knee, often worse than the back pain", "Tingling or numbness in a dermatome"], ["Disc degeneration", "Flexion with load"],
   ["Straight-leg raise", "Reflexes, strength and sensation of the lower limbs"], ["Staying active with pain relief", "Surgery for persistent severe symptoms"], [], [],
   ["Saddle numbness or bladder dysfunction (cauda equina)", "Progressive weakness"]),
 C("appendicitis", "Acute appendicitis", [], "Abdomen", "anterior",
   "Inflammation of the appendix, the commonest abdominal surgical emergency.",
   [], [], ["large_intestine"], [], ["Pain around the navel that moves to the right iliac fossa", "Loss of appetite, nausea", "Low fever"],
   ["Obstruction of the appendix lumen"], ["Tenderness at McBurney's point", "Blood tests and imaging"], ["Surgical removal", "Antibiotics"], [], [],
   ["Spreading pain with a rigid abdomen (perforation)"]),
 C("torticollis", "Acute wry neck", ["Torticollis"], "Neck", "anterior",
   "Sudden painful stiffness of the neck with the head held turned or tilted.",
   ["sternocleidomastoid", "levator_scapulae", "trapezius"], ["cervical_vertebrae"], [], [],
   ["Neck pain and a turned head on waking", "Painful, limited rotation"], ["Awkward sleeping posture", "Minor joint or muscle strain"],
   ["Range of movement", "Neurological screen of the arms"], ["Gentle movement and heat", "Pain relief"], ["levator_scapulae", "trapezius"], [],
   ["Fever with neck stiffness and headache", "Torticollis after trauma", "Arm weakness or numbness"]),
 C("sixth_nerve_palsy", "Abducens nerve palsy", ["Sixth nerve palsy"], "Head", "anterior",
   "Weakness of the lateral rectus from a lesion of the abducens nerve, so the eye cannot turn outwards.",
   ["lateral_rectus", "medial_rectus"], [], ["oculomotor_nerve"], [],
   ["Horizontal double vision, worse looking to the affected side", "The eye turned inwards"], ["Microvascular disease", "Raised intracranial pressure", "Head injury"],
   ["Eye movement testing", "Examination of the optic discs"], ["Treat the cause", "Patching or prisms"], [], [],
   ["Headache with papilloedema", "Other cranial nerves affected"]),
]

LESSONS = {
 "lesson_rotator_cuff": {"title": "The rotator cuff", "paragraphs": [
   "Four muscles from the scapula wrap the head of the humerus: supraspinatus above, infraspinatus and teres minor behind, subscapularis in front.",
   "Their tendons blend with the joint capsule. Together they press the head of the humerus into the shallow glenoid cavity while deltoid lifts the arm.",
   "Supraspinatus inserts on the upper facet of the greater tubercle; infraspinatus and teres minor on the middle and lower facets; subscapularis on the lesser tubercle."]},
 "lesson_quadriceps": {"title": "Quadriceps femoris", "paragraphs": [
   "Rectus femoris and the three vasti share one tendon that holds the patella and continues as the patellar ligament to the tibial tuberosity.",
   "Only rectus femoris crosses the hip, so it both flexes the hip and extends the knee. All four are supplied by the femoral nerve."]},
 "lesson_hamstrings": {"title": "The hamstrings", "paragraphs": [
   "Biceps femoris, semitendinosus and semimembranosus arise from the ischial tuberosity (the short head of biceps from the femur).",
   "They extend the hip and flex the knee. All are supplied by the sciatic nerve, the short head of biceps by its common fibular part."]},
 "lesson_dog_skeleton": {"title": "The dog's limb skeleton", "paragraphs": [
   "Dogs stand on their toes (digitigrade): the carpus and tarsus are held high, and the paw pads carry the weight.",
   "The dog has no collarbone joint: the thoracic limb is held to the trunk by muscles alone.",
   "The models here are simple schematic shapes of our own; they show where each structure lies, not its exact form."]},
 "lesson_cat_skeleton": {"title": "The cat compared with the dog", "paragraphs": [
   "The cat keeps a small clavicle embedded in muscle, which lets the thoracic limb swing more freely.",
   "Cats walk on their toes like dogs and can retract their claws."]},
}

COURSES = [
 {"id": "limbs_musculoskeletal", "title": "Musculoskeletal anatomy of the limbs", "mappedTo": "A first-year musculoskeletal anatomy syllabus",
  "notEndorsedBy": None, "body": None, "credit": "Veltrisa content team", "note": "Written for self-study alongside a taught course.",
  "level": "introductory", "units": [
   {"id": "shoulder", "title": "The shoulder", "topics": [
     {"id": "shoulder_bones", "title": "Bones of the shoulder", "items": ["bone:clavicle", "bone:scapula", "bone:humerus"]},
     {"id": "rotator_cuff", "title": "The rotator cuff", "items": ["muscle:supraspinatus", "muscle:infraspinatus", "muscle:teres_minor", "muscle:subscapularis"], "lesson": ["lesson_rotator_cuff"]},
     {"id": "shoulder_movers", "title": "Movers of the shoulder", "items": ["muscle:deltoid", "muscle:pectoralis_major", "muscle:teres_major", "movement:shoulder_abduction"]}]},
   {"id": "elbow_forearm", "title": "Elbow and forearm", "topics": [
     {"id": "arm_muscles", "title": "Muscles of the arm", "items": ["muscle:biceps_brachii", "muscle:brachialis", "muscle:triceps_brachii", "bone:radius", "bone:ulna", "movement:elbow_flexion"]},
     {"id": "forearm_flexors", "title": "Forearm flexors", "items": ["muscle:flexor_carpi_radialis", "muscle:palmaris_longus", "muscle:flexor_carpi_ulnaris", "muscle:flexor_digitorum_superficialis"]}]},
   {"id": "hip_thigh", "title": "Hip and thigh", "topics": [
     {"id": "gluteal", "title": "Gluteal muscles", "items": ["bone:hip_bone", "muscle:gluteus_maximus", "muscle:gluteus_medius", "muscle:gluteus_minimus"]},
     {"id": "quadriceps", "title": "Quadriceps femoris", "items": ["bone:femur", "bone:patella", "muscle:rectus_femoris", "muscle:vastus_lateralis", "muscle:vastus_medialis", "muscle:vastus_intermedius"], "lesson": ["lesson_quadriceps"]},
     {"id": "hamstrings", "title": "Hamstrings", "items": ["muscle:biceps_femoris", "muscle:semitendinosus", "muscle:semimembranosus"], "lesson": ["lesson_hamstrings"]}]},
   {"id": "leg_foot", "title": "Leg and foot", "topics": [
     {"id": "calf", "title": "The calf", "items": ["bone:tibia", "bone:fibula", "muscle:gastrocnemius", "muscle:soleus", "movement:ankle_plantarflexion", "structure:calcaneal_tendon"]}]}]},
 {"id": "companion_animals", "title": "Companion animal anatomy: dog and cat", "mappedTo": "Introductory veterinary anatomy topics", "body": None,
  "credit": "Veltrisa content team (schematic models of our own)", "species": ["dog", "cat"], "review": "unreviewed", "units": [
   {"id": "dog_limbs", "title": "The dog's limbs", "topics": [
     {"id": "dog_thoracic", "title": "Thoracic limb", "items": ["animal:dog.skeletal.scapula", "animal:dog.skeletal.humerus", "animal:dog.skeletal.radius_ulna"], "lesson": ["lesson_dog_skeleton"]},
     {"id": "dog_pelvic", "title": "Pelvic limb", "items": ["animal:dog.skeletal.pelvis", "animal:dog.skeletal.femur", "animal:dog.skeletal.tibia_fibula"]}]},
   {"id": "cat_body", "title": "The cat", "topics": [
     {"id": "cat_skeleton", "title": "Skeleton", "items": ["animal:cat.skeletal.skull", "animal:cat.skeletal.femur", "animal:cat.skeletal.clavicle"], "lesson": ["lesson_cat_skeleton"]},
     {"id": "cat_organs", "title": "Thoracic organs", "items": ["animal:cat.visceral.heart", "animal:cat.visceral.lungs"]}]}]},
]

# The branch trees: id, name, system, side, parents, card (structure id), part words.
BRANCHES = [
 ("aorta", "Aorta", "artery", "m", [], "aorta", ["aorta"]),
 ("brachiocephalic_trunk", "Brachiocephalic trunk", "artery", "r", ["aorta"], "brachiocephalic_trunk", ["brachiocephalic artery"]),
 ("common_carotid_r", "Right common carotid artery", "artery", "r", ["brachiocephalic_trunk"], "common_carotid", ["right common carotid artery"]),
 ("common_carotid_l", "Left common carotid artery", "artery", "l", ["aorta"], "common_carotid", ["left common carotid artery"]),
 ("internal_carotid_r", "Right internal carotid artery", "artery", "r", ["common_carotid_r"], "internal_carotid", ["right internal carotid artery"]),
 ("internal_carotid_l", "Left internal carotid artery", "artery", "l", ["common_carotid_l"], "internal_carotid", ["left internal carotid artery"]),
 ("subclavian_r", "Right subclavian artery", "artery", "r", ["brachiocephalic_trunk"], "subclavian_artery", ["right subclavian artery"]),
 ("subclavian_l", "Left subclavian artery", "artery", "l", ["aorta"], "subclavian_artery", ["left subclavian artery"]),
 ("vertebral_r", "Right vertebral artery", "artery", "r", ["subclavian_r"], "vertebral_artery", ["right vertebral artery"]),
 ("vertebral_l", "Left vertebral artery", "artery", "l", ["subclavian_l"], "vertebral_artery", ["left vertebral artery"]),
 ("basilar", "Basilar artery", "artery", "m", ["vertebral_r", "vertebral_l"], "cerebral_arteries", ["basilar artery"]),
 ("axillary_r", "Right axillary artery", "artery", "r", ["subclavian_r"], "axillary_artery", ["right axillary artery"]),
 ("axillary_l", "Left axillary artery", "artery", "l", ["subclavian_l"], "axillary_artery", ["left axillary artery"]),
 ("brachial_r", "Right brachial artery", "artery", "r", ["axillary_r"], "brachial_artery", ["right brachial artery"]),
 ("brachial_l", "Left brachial artery", "artery", "l", ["axillary_l"], "brachial_artery", ["left brachial artery"]),
 ("radial_r", "Right radial artery", "artery", "r", ["brachial_r"], "radial_artery", ["right radial artery"]),
 ("radial_l", "Left radial artery", "artery", "l", ["brachial_l"], "radial_artery", ["left radial artery"]),
 ("ulnar_r", "Right ulnar artery", "artery", "r", ["brachial_r"], "ulnar_artery", ["right ulnar artery"]),
 ("ulnar_l", "Left ulnar artery", "artery", "l", ["brachial_l"], "ulnar_artery", ["left ulnar artery"]),
 ("celiac", "Coeliac trunk", "artery", "m", ["aorta"], "celiac_trunk", ["celiac"]),
 ("splenic_artery", "Splenic artery", "artery", "m", ["celiac"], "celiac_trunk", ["splenic artery"]),
 ("common_hepatic_artery", "Common hepatic artery", "artery", "m", ["celiac"], "celiac_trunk", ["common hepatic artery"]),
 ("superior_mesenteric_artery", "Superior mesenteric artery", "artery", "m", ["aorta"], "mesenteric_arteries", ["superior mesenteric artery"]),
 ("inferior_mesenteric_artery", "Inferior mesenteric artery", "artery", "m", ["aorta"], "mesenteric_arteries", ["inferior mesenteric artery"]),
 ("renal_r", "Right renal artery", "artery", "r", ["aorta"], "renal_artery", ["right renal artery"]),
 ("renal_l", "Left renal artery", "artery", "l", ["aorta"], "renal_artery", ["left renal artery"]),
 ("common_iliac_r", "Right common iliac artery", "artery", "r", ["aorta"], "iliac_arteries", ["right common iliac artery"]),
 ("common_iliac_l", "Left common iliac artery", "artery", "l", ["aorta"], "iliac_arteries", ["left common iliac artery"]),
 ("external_iliac_r", "Right external iliac artery", "artery", "r", ["common_iliac_r"], "iliac_arteries", ["right external iliac artery"]),
 ("external_iliac_l", "Left external iliac artery", "artery", "l", ["common_iliac_l"], "iliac_arteries", ["left external iliac artery"]),
 ("internal_iliac_r", "Right internal iliac artery", "artery", "r", ["common_iliac_r"], "iliac_arteries", ["right internal iliac artery"]),
 ("internal_iliac_l", "Left internal iliac artery", "artery", "l", ["common_iliac_l"], "iliac_arteries", ["left internal iliac artery"]),
 ("femoral_r", "Right femoral artery", "artery", "r", ["external_iliac_r"], "femoral_artery", ["right femoral artery"]),
 ("femoral_l", "Left femoral artery", "artery", "l", ["external_iliac_l"], "femoral_artery", ["left femoral artery"]),
 ("popliteal_r", "Right popliteal artery", "artery", "r", ["femoral_r"], "popliteal_artery", ["right popliteal artery"]),
 ("popliteal_l", "Left popliteal artery", "artery", "l", ["femoral_l"], "popliteal_artery", ["left popliteal artery"]),
 ("anterior_tibial_r", "Right anterior tibial artery", "artery", "r", ["popliteal_r"], "tibial_arteries", ["right anterior tibial artery"]),
 ("anterior_tibial_l", "Left anterior tibial artery", "artery", "l", ["popliteal_l"], "tibial_arteries", ["left anterior tibial artery"]),
 ("posterior_tibial_r", "Right posterior tibial artery", "artery", "r", ["popliteal_r"], "tibial_arteries", ["right posterior tibial artery"]),
 ("posterior_tibial_l", "Left posterior tibial artery", "artery", "l", ["popliteal_l"], "tibial_arteries", ["left posterior tibial artery"]),
 ("dorsalis_pedis_r", "Right dorsalis pedis artery", "artery", "r", ["anterior_tibial_r"], "tibial_arteries", ["right dorsalis pedis artery"]),
 ("dorsalis_pedis_l", "Left dorsalis pedis artery", "artery", "l", ["anterior_tibial_l"], "tibial_arteries", ["left dorsalis pedis artery"]),
 ("superior_vena_cava", "Superior vena cava", "vein", "m", [], "venae_cavae", ["superior vena cava"]),
 ("inferior_vena_cava", "Inferior vena cava", "vein", "m", [], "venae_cavae", ["inferior vena cava"]),
 ("brachiocephalic_vein_r", "Right brachiocephalic vein", "vein", "r", ["superior_vena_cava"], "jugular_veins", ["right brachiocephalic vein"]),
 ("brachiocephalic_vein_l", "Left brachiocephalic vein", "vein", "l", ["superior_vena_cava"], "jugular_veins", ["left brachiocephalic vein"]),
 ("internal_jugular_r", "Right internal jugular vein", "vein", "r", ["brachiocephalic_vein_r"], "jugular_veins", ["right internal jugular vein"]),
 ("internal_jugular_l", "Left internal jugular vein", "vein", "l", ["brachiocephalic_vein_l"], "jugular_veins", ["left internal jugular vein"]),
 ("subclavian_vein_r", "Right subclavian vein", "vein", "r", ["brachiocephalic_vein_r"], "jugular_veins", ["right subclavian vein"]),
 ("subclavian_vein_l", "Left subclavian vein", "vein", "l", ["brachiocephalic_vein_l"], "jugular_veins", ["left subclavian vein"]),
 ("axillary_vein_r", "Right axillary vein", "vein", "r", ["subclavian_vein_r"], "upper_limb_veins", ["right axillary vein"]),
 ("axillary_vein_l", "Left axillary vein", "vein", "l", ["subclavian_vein_l"], "upper_limb_veins", ["left axillary vein"]),
 ("cephalic_r", "Right cephalic vein", "vein", "r", ["axillary_vein_r"], "upper_limb_veins", ["right cephalic vein"]),
 ("cephalic_l", "Left cephalic vein", "vein", "l", ["axillary_vein_l"], "upper_limb_veins", ["left cephalic vein"]),
 ("basilic_r", "Right basilic vein", "vein", "r", ["axillary_vein_r"], "upper_limb_veins", ["right basilic vein"]),
 ("basilic_l", "Left basilic vein", "vein", "l", ["axillary_vein_l"], "upper_limb_veins", ["left basilic vein"]),
 ("azygos", "Azygos vein", "vein", "m", ["superior_vena_cava"], "azygos_system", ["azygos vein"]),
 ("hepatic_portal_vein", "Hepatic portal vein", "vein", "m", [], "portal_system", ["hepatic portal vein"]),
 ("splenic_vein", "Splenic vein", "vein", "m", ["hepatic_portal_vein"], "portal_system", ["splenic vein"]),
 ("superior_mesenteric_vein", "Superior mesenteric vein", "vein", "m", ["hepatic_portal_vein"], "portal_system", ["superior mesenteric vein"]),
 ("common_iliac_vein_r", "Right common iliac vein", "vein", "r", ["inferior_vena_cava"], "iliac_veins", ["right common iliac vein"]),
 ("common_iliac_vein_l", "Left common iliac vein", "vein", "l", ["inferior_vena_cava"], "iliac_veins", ["left common iliac vein"]),
 ("femoral_vein_r", "Right femoral vein", "vein", "r", ["common_iliac_vein_r"], "lower_limb_veins", ["right femoral vein", "right external iliac vein"]),
 ("femoral_vein_l", "Left femoral vein", "vein", "l", ["common_iliac_vein_l"], "lower_limb_veins", ["left femoral vein", "left external iliac vein"]),
 ("great_saphenous_r", "Right great saphenous vein", "vein", "r", ["femoral_vein_r"], "lower_limb_veins", ["right great saphenous vein"]),
 ("great_saphenous_l", "Left great saphenous vein", "vein", "l", ["femoral_vein_l"], "lower_limb_veins", ["left great saphenous vein"]),
 ("ophthalmic_nerve_r", "Right ophthalmic nerve", "nerve", "r", [], "ophthalmic_nerve", ["right ophthalmic nerve"]),
 ("frontal_nerve_r", "Right frontal nerve", "nerve", "r", ["ophthalmic_nerve_r"], "ophthalmic_nerve", ["right frontal nerve"]),
 ("nasociliary_nerve_r", "Right nasociliary nerve", "nerve", "r", ["ophthalmic_nerve_r"], "ophthalmic_nerve", ["right nasociliary nerve"]),
 ("lacrimal_nerve_r", "Right lacrimal nerve", "nerve", "r", ["ophthalmic_nerve_r"], "ophthalmic_nerve", ["right lacrimal nerve"]),
 ("ophthalmic_nerve_l", "Left ophthalmic nerve", "nerve", "l", [], "ophthalmic_nerve", ["left ophthalmic nerve"]),
 ("frontal_nerve_l", "Left frontal nerve", "nerve", "l", ["ophthalmic_nerve_l"], "ophthalmic_nerve", ["left frontal nerve"]),
 ("nasociliary_nerve_l", "Left nasociliary nerve", "nerve", "l", ["ophthalmic_nerve_l"], "ophthalmic_nerve", ["left nasociliary nerve"]),
 ("lacrimal_nerve_l", "Left lacrimal nerve", "nerve", "l", ["ophthalmic_nerve_l"], "ophthalmic_nerve", ["left lacrimal nerve"]),
]

# Animal content: two species with schematic models of our own.
OWN_SOURCE = {"id": "veltrisa_schematic", "name": "Veltrisa schematic animal models and texts (our own work, not a scan or dissection)",
              "url": "https://veltrisa.app/credits", "license": "CC BY 4.0", "shareAlike": False}

SYSTEM_COLOURS = {"integumentary": "#b08360", "muscular": "#b4533f", "visceral": "#c87a6a", "skeletal": "#e8dcc0"}

def species(id, name, latin, size):
    sx, sy, sz = size
    systems = []
    # Outermost first: the layer chooser's entry k is the peel level k.
    for slug, label, sysname in [("integumentary", "Skin", "Integumentary system"), ("muscular", "Muscles", "Muscular system"),
                                 ("visceral", "Organs", "Visceral system"), ("skeletal", "Skeleton", "Skeletal system")]:
        systems.append({"id": f"{id}.{slug}", "slug": slug, "label": label, "name": sysname, "colour": SYSTEM_COLOURS[slug],
                        "asset": f"assets/animals/{id}_{slug}.glb", "nodes": [],
                        "regions": [{"id": "head", "name": "Head"}, {"id": "thorax", "name": "Thorax"}, {"id": "abdomen", "name": "Abdomen"},
                                    {"id": "thoracic_limb", "name": "Thoracic limb"}, {"id": "pelvic_limb", "name": "Pelvic limb"}]})
    # The model frame: the head towards -z, the animal's left towards -x, feet on y = 0.
    return {"id": id, "name": name, "latin": latin, "bounds": {"min": [-sz / 2, 0, -sx / 2], "max": [sz / 2, sy, sx / 2]}, "view": "left", "systems": systems}

SPECIES = [species("dog", "Dog", "Canis lupus familiaris", (1.04, 0.7, 0.3)), species("cat", "Cat", "Felis catus", (0.56, 0.36, 0.16))]

# The muscle groups and the skin, the same plan for both species.
def _soft(sp, animal):
    return [
     (sp, "integumentary", "skin", "Skin", "Cutis", "trunk", False, f"The skin and coat of the {animal}, drawn as one smooth surface over the body."),
     (sp, "muscular", "masseter", "Masseter", "Musculus masseter", "head", True, "The strong chewing muscle on the side of the face, closing the jaw."),
     (sp, "muscular", "brachiocephalicus", "Brachiocephalicus", "Musculus brachiocephalicus", "neck", True, "Runs from the head and neck to the arm; it draws the limb forward in the stride."),
     (sp, "muscular", "triceps_brachii", "Triceps brachii", "Musculus triceps brachii", "thoracic_limb", True, "The large muscle behind the arm; it extends the elbow and bears weight when standing."),
     (sp, "muscular", "latissimus_dorsi", "Latissimus dorsi", "Musculus latissimus dorsi", "thorax", True, "A broad flat muscle of the chest wall that pulls the limb back."),
     (sp, "muscular", "epaxial", "Epaxial muscles", "Musculi epaxiales", "thorax", True, "The long muscles along the spine (longissimus and iliocostalis groups) that extend and steady the back."),
     (sp, "muscular", "external_oblique", "External abdominal oblique", "Musculus obliquus externus abdominis", "abdomen", True, "The outer layer of the abdominal wall; it supports the organs and helps breathe out."),
     (sp, "muscular", "gluteals", "Gluteal muscles", "Musculi glutei", "pelvic_limb", True, "The muscles of the rump over the hip; they extend the hip and drive the limb back."),
     (sp, "muscular", "quadriceps_femoris", "Quadriceps femoris", "Musculus quadriceps femoris", "pelvic_limb", True, "The muscle in front of the thigh; it extends the stifle through the patella."),
     (sp, "muscular", "biceps_femoris", "Biceps femoris", "Musculus biceps femoris", "pelvic_limb", True, "The large muscle on the outside of the thigh, one of the hamstrings; it extends the hip."),
    ]

# species, system, key, title, latin, region, paired, summary
ANIMAL_STRUCTURES = _soft("dog", "dog") + [
 ("dog", "skeletal", "mandible", "Mandible", "Mandibula", "head", False, "The lower jaw; its two halves meet at the chin in a joint that stays fibrous in the dog."),
 ("dog", "skeletal", "ribs", "Ribs", "Costae", "thorax", False, "Usually 13 pairs of ribs; the last one floats free of the costal arch."),
 ("dog", "skeletal", "os-penis", "Os penis", "Os penis", "abdomen", False, "A bone inside the penis of the male dog, grooved for the urethra.", "dog_skeletal_os-penis"),
 ("dog", "visceral", "kidneys", "Kidneys", "Renes", "abdomen", True, "Bean-shaped kidneys under the lumbar spine; the right lies a little further forward than the left."),
 ("dog", "visceral", "intestines", "Intestines", "Intestina", "abdomen", False, "The small and large intestine filling the middle of the abdomen."),
 ("dog", "skeletal", "skull", "Skull", "Cranium", "head", False, "The skull of the dog; its shape varies greatly between breeds, from long-nosed to short-nosed."),
 ("dog", "skeletal", "scapula", "Scapula", "Scapula", "thoracic_limb", True, "The shoulder blade, held to the trunk by muscles alone: the dog has no bony joint between limb and trunk."),
 ("dog", "skeletal", "humerus", "Humerus", "Humerus", "thoracic_limb", True, "The bone of the arm, between the shoulder and elbow joints."),
 ("dog", "skeletal", "radius_ulna", "Radius and ulna", "Radius et ulna", "thoracic_limb", True, "The two bones of the forearm; the ulna forms the point of the elbow."),
 ("dog", "skeletal", "pelvis", "Pelvis", "Os coxae", "pelvic_limb", False, "The paired hip bones with the sacrum; the hip joints lie in their acetabula."),
 ("dog", "skeletal", "femur", "Femur", "Femur", "pelvic_limb", True, "The thigh bone; its head sits in the acetabulum of the hip joint."),
 ("dog", "skeletal", "tibia_fibula", "Tibia and fibula", "Tibia et fibula", "pelvic_limb", True, "The bones of the crus (the leg between stifle and hock)."),
 ("dog", "skeletal", "vertebral_column", "Vertebral column", "Columna vertebralis", "thorax", False, "Usually 7 cervical, 13 thoracic, 7 lumbar, 3 fused sacral and a variable number of tail vertebrae."),
 ("dog", "visceral", "heart", "Heart", "Cor", "thorax", False, "The four-chambered heart, lying between the third and sixth ribs."),
 ("dog", "visceral", "lungs", "Lungs", "Pulmones", "thorax", True, "The right lung has four lobes and the left two, each filling its half of the thorax."),
 ("dog", "visceral", "stomach", "Stomach", "Gaster", "abdomen", False, "A simple stomach on the left behind the liver; in deep-chested dogs it can twist (gastric dilatation-volvulus)."),
 ("dog", "visceral", "liver", "Liver", "Hepar", "abdomen", False, "The large lobed gland behind the diaphragm."),
 ("cat", "skeletal", "mandible", "Mandible", "Mandibula", "head", False, "The short lower jaw of the cat with its large canine teeth."),
 ("cat", "skeletal", "ribs", "Ribs", "Costae", "thorax", False, "Usually 13 pairs of ribs, as in the dog."),
 ("cat", "visceral", "liver", "Liver", "Hepar", "abdomen", False, "The large lobed gland behind the diaphragm."),
 ("cat", "visceral", "stomach", "Stomach", "Gaster", "abdomen", False, "A simple stomach on the left behind the liver."),
 ("cat", "visceral", "intestines", "Intestines", "Intestina", "abdomen", False, "The small and large intestine filling the middle of the abdomen."),
 ("cat", "skeletal", "skull", "Skull", "Cranium", "head", False, "The short rounded skull of the cat with large orbits."),
 ("cat", "skeletal", "clavicle", "Clavicle", "Clavicula", "thoracic_limb", True, "A small clavicle embedded in muscle, not jointed to the sternum."),
 ("cat", "skeletal", "scapula", "Scapula", "Scapula", "thoracic_limb", True, "The shoulder blade, held to the trunk by muscles alone, which lets the cat's shoulder slide far forward in a stride."),
 ("cat", "skeletal", "humerus", "Humerus", "Humerus", "thoracic_limb", True, "The bone of the arm; it has a supracondylar foramen for the median nerve."),
 ("cat", "skeletal", "radius_ulna", "Radius and ulna", "Radius et ulna", "thoracic_limb", True, "The two bones of the forearm, free enough to turn the paw inwards for grooming and climbing."),
 ("cat", "skeletal", "pelvis", "Pelvis", "Os coxae", "pelvic_limb", False, "The paired hip bones with the sacrum; the hip joints lie in their acetabula."),
 ("cat", "skeletal", "femur", "Femur", "Femur", "pelvic_limb", True, "The thigh bone of the pelvic limb."),
 ("cat", "skeletal", "tibia_fibula", "Tibia and fibula", "Tibia et fibula", "pelvic_limb", True, "The bones of the crus (the leg between stifle and hock)."),
 ("cat", "skeletal", "vertebral_column", "Vertebral column", "Columna vertebralis", "thorax", False, "Usually 7 cervical, 13 thoracic, 7 lumbar, 3 sacral and about 20 tail vertebrae."),
 ("cat", "visceral", "heart", "Heart", "Cor", "thorax", False, "The four-chambered heart of the cat."),
 ("cat", "visceral", "lungs", "Lungs", "Pulmones", "thorax", True, "The right lung has four lobes and the left two, as in the dog."),
 ("cat", "visceral", "kidneys", "Kidneys", "Renes", "abdomen", True, "Bean-shaped kidneys, easily felt through the abdominal wall of a cat."),
] + _soft("cat", "cat")

ANIMAL_ARTICLES = [
 {"id": "dog.hip_dysplasia", "title": "Hip dysplasia", "category": "Orthopaedic", "species": ["dog"], "structures": ["dog.skeletal.pelvis", "dog.skeletal.femur"],
  "summary": "Abnormal development of the hip joint that leads to laxity and arthritis, common in large breeds.",
  "keyPoints": ["Inherited with environmental influences", "Signs: stiffness, reluctance to rise, a swaying gait"],
  "sections": [{"title": "What happens", "blocks": ["The femoral head fits loosely in a shallow acetabulum, and the joint wears abnormally."]}],
  "references": ["General veterinary orthopaedic texts; summary written by the Veltrisa content team."]},
 {"id": "dog.gdv", "title": "Gastric dilatation-volvulus", "category": "Emergency", "species": ["dog"], "structures": ["dog.visceral.stomach"],
  "summary": "The stomach fills with gas and twists, cutting off its blood supply; an emergency in deep-chested dogs.",
  "keyPoints": ["Retching without bringing anything up", "A swollen abdomen", "Needs a vet at once"], "sections": [],
  "references": ["General veterinary emergency texts; summary written by the Veltrisa content team."]},
]
